// The user profile: text values stored by application name and key. The desktop build keeps
// them in an INI file; tests and the command-line tool use the in-memory store.
#pragma once

#include <map>
#include <string>
#include <utility>

namespace duzidu {

inline constexpr const char* profileAppEditor = "VEVODUDe";
inline constexpr const char* profileAppMidi = "ZQMIDI";

class Profile {
 public:
  virtual ~Profile() = default;
  // true with the stored text in `value`; false (value untouched) when the key is absent.
  virtual bool read(const std::string& app, const std::string& key, std::string& value) = 0;
  virtual bool write(const std::string& app, const std::string& key, const std::string& value) = 0;
};

class MemoryProfile : public Profile {
 public:
  bool read(const std::string& app, const std::string& key, std::string& value) override;
  bool write(const std::string& app, const std::string& key, const std::string& value) override;
  void clear() { values_.clear(); }
  bool contains(const std::string& app, const std::string& key) const {
    return values_.count({app, key}) != 0;
  }

 private:
  std::map<std::pair<std::string, std::string>, std::string> values_;
};

// Installs the profile (not owned); null installs a process-wide in-memory profile.
void setProfile(Profile* profile);
Profile& profile();

// How stored numbers are read back: fieldInteger of at most the first 15 characters, kept
// within the range of int.
int parseProfileInt(const std::string& text);
// true and `value` set when the key exists; an absent key leaves `value` (the default) alone.
bool readProfileInt(const std::string& app, const std::string& key, int& value);
bool writeProfileInt(const std::string& app, const std::string& key, int value);

}  // namespace duzidu
