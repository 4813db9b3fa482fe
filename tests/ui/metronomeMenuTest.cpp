// Settings > Metronome and Count-in bars: checked items that set the player and the profile.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/commandIds.h"
#include "platform/profile.h"
#include "playback/player.h"
#include "uiFixture.h"

namespace duzidu::test {
namespace {

using MetronomeMenuTest = UiFixture;

QAction* item(QMenu* menu, int commandId) {
  for (QAction* action : menu->actions())
    if (action->data().toInt() == commandId) return action;
  return nullptr;
}

TEST_F(MetronomeMenuTest, ItemsSetThePlayersMetronomeStoreItAndShowTheChoice) {
  start();
  auto* metronome = window().menuBar()->findChild<QMenu*>("metronomeMenu");
  auto* countIn = window().menuBar()->findChild<QMenu*>("countInMenu");
  ASSERT_TRUE(metronome && countIn);
  ASSERT_EQ(metronome->actions().size(), 3);
  ASSERT_EQ(countIn->actions().size(), 5);

  item(metronome, cmdMetronomeCountInOnly)->trigger();
  item(countIn, cmdCountInBars0 + 2)->trigger();
  EXPECT_EQ(doc().player().metronome.mode, MetronomeMode::CountInOnly);
  EXPECT_EQ(doc().player().metronome.countInBars, 2u);
  std::string stored;
  EXPECT_TRUE(profile().read(profileAppEditor, "Metronome", stored));
  EXPECT_EQ(stored, "2");

  // A choice made elsewhere (the profile read at start-up) shows when the menu opens.
  doc().player().metronome.mode = MetronomeMode::WhilePlaying;
  Q_EMIT metronome->aboutToShow();
  EXPECT_TRUE(item(metronome, cmdMetronomeWhilePlaying)->isChecked());
  EXPECT_FALSE(item(metronome, cmdMetronomeCountInOnly)->isChecked());
}

}  // namespace
}  // namespace duzidu::test
