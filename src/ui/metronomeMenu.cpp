/*
 * Builds two exclusive, checkable submenus under Settings whose items carry a command id in their
 * data. Triggering an item hands that id to runMetronomeCommand on the player's metronome, and
 * each time a submenu is about to show, its checks are read back through metronomeCommandChecked.
 * The lambdas hold the player by reference, so it must outlive both menus.
 */
#include "ui/metronomeMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "app/metronomeSettings.h"
#include "platform/commandIds.h"
#include "playback/player.h"

namespace duzidu {

namespace {

struct Choice {
  int commandId;
  const char* text;
};

void addChoices(QMenu* menu, std::initializer_list<Choice> choices, Player& player) {
  // The group is parented to the menu, so it goes with it; being exclusive, ticking one item
  // clears the others.
  auto* group = new QActionGroup(menu);
  group->setExclusive(true);
  for (const Choice& choice : choices) {
    QAction* action = menu->addAction(QMenu::tr(choice.text));
    action->setCheckable(true);
    action->setData(choice.commandId);
    group->addAction(action);
    const int id = choice.commandId;
    QObject::connect(action, &QAction::triggered, menu,
                     [&player, id] { runMetronomeCommand(player.metronome, id); });
  }
  // The profile may have been read after the menu was built: the checks follow the player.
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &player] {
    for (QAction* action : menu->actions())
      action->setChecked(metronomeCommandChecked(player.metronome, action->data().toInt()));
  });
}

}  // namespace

void addMetronomeMenus(QMenu* settings, Player& player) {
  QMenu* metronome = settings->addMenu(QMenu::tr("Me&tronome"));
  metronome->setObjectName("metronomeMenu");
  addChoices(metronome,
             {{cmdMetronomeOff, "&Off"},
              {cmdMetronomeWhilePlaying, "&While playing"},
              {cmdMetronomeCountInOnly, "&Count-in only"}},
             player);
  QMenu* countIn = settings->addMenu(QMenu::tr("Cou&nt-in bars"));
  countIn->setObjectName("countInMenu");
  // Count-in ids run in order from cmdCountInBars0, so the item for n bars is cmdCountInBars0 + n,
  // e.g. "&3" sends cmdCountInBars0 + 3.
  addChoices(countIn,
             {{cmdCountInBars0, "&0"},
              {cmdCountInBars0 + 1, "&1"},
              {cmdCountInBars0 + 2, "&2"},
              {cmdCountInBars0 + 3, "&3"},
              {cmdCountInBars0 + 4, "&4"}},
             player);
}

}  // namespace duzidu
