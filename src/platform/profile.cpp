#include "platform/profile.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/integerText.h"

namespace duzidu {

namespace {

// The settings are program-wide: every window reads and writes the one profile. Until the program
// installs its own, one in memory stands in.
struct InstalledProfile {
  MemoryProfile inMemory;
  Profile* installed = &inMemory;
};

InstalledProfile& installedProfile() {
  static InstalledProfile slot;
  return slot;
}

}  // namespace

bool MemoryProfile::read(const std::string& app, const std::string& key, std::string& value) {
  auto found = values_.find({app, key});
  if (found == values_.end()) return false;
  value = found->second;
  return true;
}

bool MemoryProfile::write(const std::string& app, const std::string& key,
                          const std::string& value) {
  values_[{app, key}] = value;
  return true;
}

void setProfile(Profile* profile) {
  InstalledProfile& slot = installedProfile();
  slot.installed = profile ? profile : &slot.inMemory;
}

Profile& profile() { return *installedProfile().installed; }

int parseProfileInt(const std::string& text) {
  // Numbers are read into a 16-byte buffer: only the first 15 characters count.
  int64_t value = fieldInteger(std::string_view(text).substr(0, 15));
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

bool readProfileInt(const std::string& app, const std::string& key, int& value) {
  std::string text;
  if (!profile().read(app, key, text)) return false;
  value = parseProfileInt(text);
  return true;
}

bool writeProfileInt(const std::string& app, const std::string& key, int value) {
  return profile().write(app, key, std::to_string(value));
}

}  // namespace duzidu
