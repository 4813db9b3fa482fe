// Playing from the window as a musician does: Space and Shift+Space, the loop setting in the menu
// and on the Control Line, and the choice of the MIDI output.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "app/commands.h"
#include "platform/profile.h"
#include "playback/player.h"
#include "support/simulatedMidi.h"
#include "ui/controlLinePanel.h"
#include "ui/midiOutputDialog.h"
#include "uiFixture.h"
#include "uiTestSupport.h"

namespace duzidu::test {
namespace {

using PlayingKeysTest = UiFixture;

TEST_F(PlayingKeysTest, SpaceTogglesShiftSpacePlaysTheMarkedRangeAndTextFieldsKeepTheirSpace) {
  start(writeDemoSong());
  Player& player = doc().player();
  player.setEngine(nullptr);  // the silent engine: the transport runs without an output
  player.rtmidiReady = true;
  for (int command : {cmdShowEvents, cmdShowTracks}) {
    SCOPED_TRACE(command);
    trigger(command);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(player.playing);
    EXPECT_EQ(player.span().thruTick, 0u);  // no marked range: to the song's end
    // The keys that move the position keep working while it plays.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_TRUE(player.playing);
    if (command == cmdShowEvents) {
      EXPECT_GT(doc().currentTick, 0u);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
      EXPECT_EQ(doc().currentTick, 0u);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(player.playing);
  }

  doc().markFrom = 96;
  doc().markThru = 4 * 96;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_TRUE(player.playing);
  EXPECT_EQ(player.span().fromTick, 96u);
  EXPECT_EQ(player.span().thruTick, 4u * 96);
  EXPECT_FALSE(player.span().loop);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_FALSE(player.playing);

  // A typed blank stays in the field and plays nothing.
  auto* time = child<QLineEdit>(window().controlLine(), "time");
  ASSERT_TRUE(time);
  time->setFocus();
  time->setText("1");
  time->setCursorPosition(1);
  QTest::keyClick(time, Qt::Key_Space);
  EXPECT_EQ(time->text(), "1 ");
  EXPECT_FALSE(player.playing);
  EXPECT_EQ(window().action(cmdPlayStop)->text(), "&Play / Stop\tSpace");
}

TEST_F(PlayingKeysTest, TheLoopBoxAndTheMenuItemShowOneStoredSettingThatSpaceHonours) {
  start(writeDemoSong());
  QAction* item = window().action(cmdLoopMarkedRange);
  auto* box = child<QCheckBox>(window().controlLine(), "loop");
  ASSERT_TRUE(item && box);
  EXPECT_TRUE(item->isCheckable());
  EXPECT_FALSE(item->isChecked());
  box->click();
  EXPECT_TRUE(item->isChecked());
  EXPECT_TRUE(doc().player().loopMarkedRange);
  int stored = 0;
  EXPECT_TRUE(readProfileInt(profileAppEditor, "LoopMarkedRange", stored));
  EXPECT_EQ(stored, 1);
  item->trigger();
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(doc().player().loopMarkedRange);
  EXPECT_TRUE(readProfileInt(profileAppEditor, "LoopMarkedRange", stored));
  EXPECT_EQ(stored, 0);

  // With the loop on, Space plays the marked range looped.
  item->trigger();
  Player& player = doc().player();
  player.setEngine(nullptr);
  player.rtmidiReady = true;
  doc().markFrom = 0;
  doc().markThru = 8 * 96;
  trigger(cmdShowEvents);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_TRUE(player.playing);
  EXPECT_TRUE(player.span().loop);
  EXPECT_EQ(player.span().thruTick, 8u * 96);
  player.stop();
}

TEST_F(PlayingKeysTest, TheOutputDialogListsThePortsTicksTheOneInUseAndStoresTheChoice) {
  start();
  SimulatedMidi sim;
  sim.addOutput("synth A:in");
  sim.addOutput("keyboard B:in");
  Player& player = doc().player();
  ASSERT_EQ(player.startOutput(sim.outputs(), &sim.clock), "");
  const std::vector<std::string> names = {"synth A:in", "keyboard B:in", "Midi Through:0"};

  MidiOutputDialog dialog(player, names, &window());
  auto* list = child<QListWidget>(&dialog, "ports");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);  // port 1 in use
  list->setCurrentRow(1);
  EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
  EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
  clickButton(&dialog, "Ok");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(player.firstPortSetting, "keyboard B:in");
  EXPECT_TRUE(player.outputChoicePending);
  std::string stored;
  EXPECT_TRUE(profile().read(profileAppEditor, "FirstPort", stored));
  EXPECT_EQ(stored, "keyboard B:in");

  // The stored port has gone: it is shown missing and still ticked, not replaced.
  MidiOutputDialog again(player, {"synth A:in"}, &window());
  list = child<QListWidget>(&again, "ports");
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1)->text(), "keyboard B:in (missing)");
  EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);

  // The Control Line names port 1, in full in its tooltip.
  auto* output = child<QLabel>(window().controlLine(), "output");
  ASSERT_TRUE(output);
  player.start(doc().song, 0);  // a start's notice shows the port
  player.stop();
  EXPECT_EQ(output->toolTip(), "synth A:in");
  player.stopOutput();
}

}  // namespace
}  // namespace duzidu::test
