// The real program under Xvfb on the xcb platform, as a user's desktop would run it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

#include "model/smfFile.h"
#include "resources/demoSong.h"

namespace duzidu::test {
namespace {

// Not all of the image one colour: something was drawn.
bool drawn(const QImage& image) {
  if (image.isNull()) return false;
  QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < image.width(); x += 7)
      if (image.pixel(x, y) != first) return true;
  return false;
}

// Guards against a close request that never reached the program on a loaded machine (the close
// tool hung up before the server had read it) and a session that never started (xvfb-run's wait).
TEST(Xvfb, TheProgramShowsItsWindowAndEndsWhenTheWindowManagerClosesIt) {
#ifndef DUZIDU_WMCLOSE_PATH
  GTEST_SKIP() << "built without the xcb development files: no way to close the window";
#else
  for (const char* tool : {"Xvfb", "xwininfo", "import"})
    if (QStandardPaths::findExecutable(tool).isEmpty())
      GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)";
  QTemporaryDir dir;
  QString song = dir.filePath("song.mid");
  {
    Song demo;
    buildDemoSong(demo);
    ASSERT_TRUE(saveSongFile(QFile::encodeName(song).toStdString(), demo));
  }
  QProcess session;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("QT_QPA_PLATFORM");
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
  session.setProcessEnvironment(env);
  // The session picks a free display itself. `timeout` ends it, server included, if it hangs.
  session.start("timeout", {"-k", "5", "80", DUZIDU_XVFB_SESSION, DUZIDU_PATH,
                            DUZIDU_WMCLOSE_PATH, song, dir.path()});
  ASSERT_TRUE(session.waitForFinished(90000)) << "the session did not end";
  auto file = [&](const char* name) {
    QFile f(dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  EXPECT_EQ(session.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(session.exitCode(), 0) << session.readAllStandardOutput().toStdString()
                                   << session.readAllStandardError().toStdString()
                                   << file("stderr").toStdString();
  EXPECT_TRUE(file("window").contains("\"VU DUVE Duzidu - " + song + "\""))
      << file("window").toStdString();
  EXPECT_TRUE(drawn(QImage(dir.filePath("screen.png"))));
  if (!file("closes").isEmpty()) std::printf("note: %s", file("closes").toUtf8().constData());
  QSettings written(dir.filePath("config/duzidu/profile.ini"), QSettings::IniFormat);
  EXPECT_FALSE(written.value("VEVODUDe/MainWindowPos").toString().isEmpty());
  EXPECT_EQ(written.value("VEVODUDe/Follow").toString(), "0");
#endif
}

}  // namespace
}  // namespace duzidu::test
