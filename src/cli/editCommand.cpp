#include "cli/editCommand.h"

#include <cerrno>
#include <cstdlib>
#include <map>

#include "model/song.h"
#include "model/timing.h"

namespace duzidu::cli {

namespace {

struct OperationEntry {
  std::string usage;
  EditOperation run;
};

// Function-local so that registrations from other files' static initialisers find it built.
std::map<std::string, OperationEntry>& operations() {
  static std::map<std::string, OperationEntry> table;
  return table;
}

bool allDigits(const std::string& text, size_t from, size_t to) {
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// A decimal number of at most 9 digits, so it fits the unsigned 32-bit fields it goes into.
bool readCount(const std::string& text, size_t from, size_t to, uint32_t* value) {
  if (!allDigits(text, from, to) || to - from > 9) return false;
  *value = static_cast<uint32_t>(std::strtoul(text.substr(from, to - from).c_str(), nullptr, 10));
  return true;
}

[[maybe_unused]] EditOperation findEditOperation(const std::string& name) {
  auto found = operations().find(name);
  return found == operations().end() ? nullptr : found->second.run;
}

[[maybe_unused]] std::string editOperationUsage() {
  std::string text;
  for (const auto& [name, entry] : operations()) text += "  " + entry.usage + "\n";
  return text;
}

}  // namespace

bool registerEditOperation(const char* name, const char* usage, EditOperation run) {
  return operations().emplace(name, OperationEntry{usage, run}).second;
}

bool isEditOperation(const std::string& name) { return operations().count(name) != 0; }

bool parsePositionWord(const std::string& word, uint32_t* tick) {
  if (!word.empty() && word[0] == 't') return readCount(word, 1, word.size(), tick);
  // Up to three numbers separated by single colons: TICK, BEAT:TICK or BAR:BEAT:TICK.
  uint32_t parts[3];
  size_t count = 0;
  size_t start = 0;
  while (true) {
    size_t colon = word.find(':', start);
    size_t end = colon == std::string::npos ? word.size() : colon;
    if (count == 3 || !readCount(word, start, end, &parts[count])) return false;
    ++count;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  // Bar and beat count from 1; 0 is read as 1 as typed positions are elsewhere.
  uint32_t bar = 0;
  uint32_t beat = 0;
  uint32_t inBeat = parts[count - 1];
  if (count >= 2) beat = parts[count - 2] == 0 ? 0 : parts[count - 2] - 1;
  if (count == 3) bar = parts[0] == 0 ? 0 : parts[0] - 1;
  // The packed form keeps 14 bits of bar, 5 of beat and 13 of tick; refuse what would be cut.
  if (bar >= (1u << 14) || beat >= (1u << 5) || inBeat >= (1u << 13)) return false;
  *tick = positionToTick(currentSong, packPosition(bar, beat, inBeat));
  return true;
}

const std::string& EditArgs::peek() const {
  static const std::string none;
  return atEnd() ? none : words[next];
}

bool EditArgs::atOperation() const { return !atEnd() && isEditOperation(words[next]); }

bool EditArgs::takeWord(const char* what, std::string* word, std::string* error) {
  if (atEnd()) {
    if (error) *error = std::string(what) + " is missing";
    return false;
  }
  *word = words[next++];
  return true;
}

bool EditArgs::takeInt(const char* what, long long min, long long max, long long* value,
                       std::string* error) {
  if (atEnd()) {
    if (error) *error = std::string(what) + " is missing";
    return false;
  }
  const std::string& word = words[next];
  size_t digits = !word.empty() && (word[0] == '-' || word[0] == '+') ? 1 : 0;
  if (!allDigits(word, digits, word.size())) {
    if (error) *error = std::string(what) + " must be a whole number, not \"" + word + "\"";
    return false;
  }
  errno = 0;
  long long number = std::strtoll(word.c_str(), nullptr, 10);
  if (errno == ERANGE || number < min || number > max) {
    if (error) {
      *error = std::string(what) + " must lie in " + std::to_string(min) + ".." +
               std::to_string(max) + ", not " + word;
    }
    return false;
  }
  *value = number;
  ++next;
  return true;
}

bool EditArgs::takePosition(const char* what, uint32_t* tick, std::string* error) {
  if (atEnd()) {
    if (error) *error = std::string(what) + " is missing";
    return false;
  }
  if (!parsePositionWord(words[next], tick)) {
    if (error) {
      *error = std::string(what) + " must be a position such as 3:2:5 or t480, not \"" +
               words[next] + "\"";
    }
    return false;
  }
  ++next;
  return true;
}

bool EditArgs::takeFlag(const char* flag) {
  if (atEnd() || words[next] != flag) return false;
  ++next;
  return true;
}

}  // namespace duzidu::cli
