// Crash recovery in the running program: its timer writes the recovery file of an edited song, and
// after the program is killed (SIGKILL) the next start offers the edit.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <cstdio>
#include <filesystem>

#include "app/songRecovery.h"
#include "document/appState.h"
#include "document/document.h"
#include "model/song.h"
#include "platform/commandIds.h"
#include "uiFixture.h"
#include "uiTestSupport.h"

namespace duzidu::test {
namespace {

// What the test gives the program it kills: the song to edit and the state folder to use.
constexpr const char* childSongVariable = "DUZIDU_RECOVERY_TEST_SONG";
constexpr const char* childStateVariable = "DUZIDU_RECOVERY_TEST_STATE";

using RecoveryChild = UiFixture;
using RecoveryTest = UiFixture;

// The program that is killed: runs only as the child of the test below.
TEST_F(RecoveryChild, EditsThenWaitsToBeKilled) {
  QByteArray song = qgetenv(childSongVariable);
  if (song.isEmpty()) GTEST_SKIP() << "runs only as the child of the crash recovery test";
  qputenv("XDG_STATE_HOME", qgetenv(childStateVariable));
  {
    QSettings settings(profilePath, QSettings::IniFormat);
    settings.setValue("VEVODUDe/AutosaveSeconds", 1);
  }
  start(song.toStdString());
  doc().markFrom = 0;
  doc().markThru = 1;
  trigger(cmdDelete);  // the events at the first tick
  ASSERT_TRUE(doc().modified);
  std::string recovery = recoveryFileFor(song.toStdString());
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(recovery); }, 20000));
  std::printf("edited: %u events\n", doc().song.eventCount);
  std::fflush(stdout);
  QTest::qWait(120000);  // killed long before
  ADD_FAILURE() << "not killed";
}

// An editor that was killed lost every unsaved edit.
TEST_F(RecoveryTest, AnEditSurvivesTheProgramBeingKilled) {
  std::string song = writeDemoSong("song.mid");
  QByteArray saved;
  {
    QFile file(QString::fromStdString(song));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    saved = file.readAll();
  }
  QDir(dir.path()).mkdir("tmp");  // the killed program's own temporary folders end up here
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(childSongVariable, QString::fromStdString(song));
  env.insert(childStateVariable, dir.filePath("state"));
  env.insert("TMPDIR", dir.filePath("tmp"));
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=RecoveryChild.EditsThenWaitsToBeKilled"});
  QString output;
  QRegularExpression edited("edited: ([0-9]+) events");
  QRegularExpressionMatch match;
  bool ready = QTest::qWaitFor(
      [&] {
        output += QString::fromUtf8(child.readAllStandardOutput());
        match = edited.match(output);
        return match.hasMatch() || child.state() == QProcess::NotRunning;
      },
      60000);
  child.kill();  // SIGKILL: nothing of the program's own runs any more
  child.waitForFinished(10000);
  ASSERT_TRUE(ready && match.hasMatch()) << output.toStdString()
                                         << child.readAllStandardError().toStdString();
  uint32_t editedCount = match.captured(1).toUInt();

  struct RestoreState {
    QByteArray folder = qgetenv("XDG_STATE_HOME");
    ~RestoreState() { qputenv("XDG_STATE_HOME", folder); }
  } restoreState;
  qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath("state")));
  std::string recovery = recoveryFileFor(song);
  ASSERT_TRUE(std::filesystem::exists(recovery));
  {
    QFile file(QString::fromStdString(song));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);  // the song's own file is untouched
  }

  ModalAnswers answers;
  QString question;
  answers.then([&](QWidget* box) {
    question = messageText(box);
    clickButton(box, "Yes");
  });
  start(song);
  QTRY_COMPARE(answers.answered(), 1);
  EXPECT_TRUE(question.contains(
      QRegularExpression("^Recover unsaved changes to song\\.mid from [0-9]{2}:[0-9]{2}\\?$")))
      << question.toStdString();
  EXPECT_EQ(doc().song.eventCount, editedCount);
  EXPECT_EQ(doc().fileName, song);
  EXPECT_TRUE(doc().modified);
  EXPECT_TRUE(window().windowTitle().contains("[*]"));

  trigger(cmdSave);
  EXPECT_FALSE(std::filesystem::exists(recovery));
  EXPECT_TRUE(closeMainWindow());
}

}  // namespace
}  // namespace duzidu::test
