// The user profile as an INI file: $XDG_CONFIG_HOME/duzidu/profile.ini (~/.config when the
// variable is unset), one group per application name.
#pragma once

#include <QSettings>
#include <QString>

#include "platform/profile.h"

namespace duzidu {

class QtProfile : public Profile {
 public:
  QtProfile();
  explicit QtProfile(const QString& path);

  bool read(const std::string& app, const std::string& key, std::string& value) override;
  bool write(const std::string& app, const std::string& key, const std::string& value) override;
  // Writes what is pending to the file; false when it could not be written.
  bool flush();
  QString path() const { return settings_.fileName(); }

  static QString defaultPath();

 private:
  QSettings settings_;
};

}  // namespace duzidu
