// Not a check: writes PNGs of the two lists and their dialogs on the demo song into the folder
// named by DUZIDU_SCREENSHOTS (make screenshots); skipped without it.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "app/eventListCommands.h"
#include "document/appState.h"
#include "edit/editSettings.h"
#include "events/eventDialog.h"
#include "listTestHooks.h"
#include "resources/demoSong.h"
#include "tracks/trackOperations.h"
#include "tracks/trackParameters.h"
#include "tracks/trackSummary.h"
#include "ui/cloneTrackDialog.h"
#include "ui/controllerChordDialog.h"
#include "ui/eventDialog.h"
#include "ui/eventListWindow.h"
#include "ui/pasteDialog.h"
#include "ui/sortTracksDialog.h"
#include "ui/trackListWindow.h"
#include "ui/trackParametersDialog.h"
#include "ui/transposeDialog.h"
#include "ui/velocityScaleDialog.h"

namespace duzidu::test {
namespace {

// Builds the demo song into a document whose hooks are a ListTestHooks; the test later points
// those hooks at the two windows so that document changes reach them.
class ListScreenshots : public ::testing::Test {
 protected:
  ListScreenshots() {
    const char* dir = std::getenv("DUZIDU_SCREENSHOTS");
    // With the variable unset, folder stays empty, and the test takes that as the signal to skip.
    if (dir) folder = QString::fromLocal8Bit(dir);
    doc.setHooks(&hooks);
    hooks.doc = &doc;
    // The summary is freed and the song built before it is marked stale, so the first read
    // rebuilds the summary from the demo song.
    freeTrackSummary(doc);
    buildDemoSong(doc.song);
    markTrackSummaryStale(doc);
  }
  ~ListScreenshots() override {
    freeTrackSummary(doc);
  }

  void save(QWidget* widget, const char* name) {
    // mkpath also creates any missing parents and succeeds when the folder already exists, so
    // every save can call it.
    QDir().mkpath(folder);
    widget->grab().save(folder + "/" + name + ".png");
  }
  // Opens the dialog, saves its picture and closes it.
  void dialog(const char* name, const std::function<void()>& run) {
    // The answer must be queued before run(), because run opens a modal dialog that blocks. The
    // answer waits 20 ms so the dialog has painted, grabs it, and then closes it so run can
    // return.
    answerDialog([this, name](QWidget* open) {
      QTest::qWait(20);
      save(open, name);
      open->close();
    });
    run();
  }

  ApplicationReady app;
  GlobalStateGuard guard;
  Document& doc = guard.doc;
  ListTestHooks hooks;
  QString folder;
};

TEST_F(ListScreenshots, OfTheListsAndTheirDialogs) {
  if (folder.isEmpty()) GTEST_SKIP() << "set DUZIDU_SCREENSHOTS to a folder to write them";
  EventListWindow events{doc};
  TrackListWindow tracks{doc};
  hooks.events = &events;
  hooks.tracks = &tracks;
  events.resize(900, 420);
  tracks.resize(1100, 300);
  events.show();
  tracks.show();
  // Waiting for exposure makes sure the windows have their size and have painted before they are
  // grabbed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tracks));
  events.songChanged();
  doc.currentTrack = 1;
  goToEvent(doc, 12);
  tracks.refresh();
  save(&events, "eventList");
  save(&tracks, "trackList");

  Event* note = eventAtRow(doc, doc.currentRow);
  EventDialogFields fields;
  // fields is filled once and used for both dialog runs on the same note.
  openEventFields(fields, doc.song, *note);
  dialog("eventDialog", [&] { runEventDialogWindow(&events, doc.song, fields, *note); });
  // With a refused velocity: the reason under the fields.
  answerDialog([this](QWidget* open) {
    auto* velocity = open->findChild<QLineEdit*>("parm2");
    // selectAll makes the typed 200 replace the current velocity instead of being added to it.
    velocity->selectAll();
    QTest::keyClicks(velocity, "200");
    QTest::mouseClick(open->findChild<QPushButton*>("ok"), Qt::LeftButton);
    QTest::qWait(20);
    save(open, "eventDialogRefused");
    open->close();
  });
  runEventDialogWindow(&events, doc.song, fields, *note);
  TrackParameterFields typed;
  dialog("trackParametersDialog",
         [&] { runTrackParametersDialog(&tracks, doc.song, *trackSummary(doc, 1), typed); });
  int32_t destination = -1;
  dialog("cloneTrackDialog", [&] { runCloneTrackDialog(&tracks, doc, 1, &destination); });
  SortChoice sort;
  dialog("sortTracksDialog", [&] { runSortTracksDialog(&tracks, sort); });
  EditSettings settings;
  dialog("transposeDialog", [&] { runTransposeDialog(&events, settings); });
  dialog("velocityScaleDialog", [&] { runVelocityScaleDialog(&events, settings); });
  dialog("controllerChordDialog", [&] { runControllerChordDialog(&events, settings); });
  dialog("pasteDialog", [&] { runPasteDialog(&events, settings); });
  // The hooks are cleared before the local windows go out of scope, so no later document change
  // reaches a destroyed window.
  hooks.events = nullptr;
  hooks.tracks = nullptr;
  EXPECT_FALSE(dialogTimedOut());
}

}  // namespace
}  // namespace duzidu::test
