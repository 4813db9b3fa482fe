#include "platform/profile.h"

#include <climits>
#include <cstdint>

namespace duzidu {

namespace {

MemoryProfile defaultProfile;
Profile* installed = &defaultProfile;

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

void setProfile(Profile* profile) { installed = profile ? profile : &defaultProfile; }

Profile& profile() { return *installed; }

int parseProfileInt(const std::string& text) {
  // Numbers are read into a 16-byte buffer: only the first 15 characters count.
  std::string head = text.substr(0, 15);
  size_t i = 0;
  while (i < head.size() && (head[i] == ' ' || head[i] == '\t')) ++i;
  bool negative = false;
  if (i < head.size() && (head[i] == '-' || head[i] == '+')) negative = head[i++] == '-';
  int64_t value = 0;
  for (; i < head.size() && head[i] >= '0' && head[i] <= '9'; ++i) {
    value = value * 10 + (head[i] - '0');
    if (value > int64_t{INT_MAX} + 1) value = int64_t{INT_MAX} + 1;  // saturate
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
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
