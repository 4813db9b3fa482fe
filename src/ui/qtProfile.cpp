#include "ui/qtProfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace duzidu {

namespace {

// The group and key as QSettings names them: keys such as "CCController.1" hold no slash, so
// only the group separator matters.
QString settingsKey(const std::string& app, const std::string& key) {
  return QString::fromStdString(app) + '/' + QString::fromStdString(key);
}

}  // namespace

QString QtProfile::defaultPath() {
  // GenericConfigLocation follows XDG_CONFIG_HOME and falls back to ~/.config.
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         "/duzidu/profile.ini";
}

QtProfile::QtProfile() : QtProfile(defaultPath()) {}

QtProfile::QtProfile(const QString& path) : settings_(path, QSettings::IniFormat) {}

bool QtProfile::read(const std::string& app, const std::string& key, std::string& value) {
  QVariant stored = settings_.value(settingsKey(app, key));
  if (!stored.isValid()) return false;
  // An unquoted comma in a hand-edited file makes the value a list: take it as it was typed.
  if (stored.typeId() == QMetaType::QStringList)
    value = stored.toStringList().join(", ").toStdString();
  else
    value = stored.toString().toStdString();
  return true;
}

bool QtProfile::write(const std::string& app, const std::string& key, const std::string& value) {
  settings_.setValue(settingsKey(app, key), QString::fromStdString(value));
  return settings_.status() == QSettings::NoError;
}

bool QtProfile::flush() {
  QDir().mkpath(QFileInfo(settings_.fileName()).absolutePath());
  settings_.sync();
  return settings_.status() == QSettings::NoError;
}

}  // namespace duzidu
