#include "playback/argumentSplit.h"

namespace duzidu {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool escapableInDoubleQuotes(char c) {
  return c == '$' || c == '`' || c == '"' || c == '\\' || c == '\n';
}

}  // namespace

bool splitArguments(std::string_view text, std::vector<std::string>& words) {
  words.clear();
  std::string word;
  // A quoted empty text is a word of its own, so "inWord" cannot be read off word.empty().
  bool inWord = false;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    char c = text[i];
    if (isBlank(c)) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      ++i;
      continue;
    }
    if (c == '\\' && i + 1 < n && text[i + 1] == '\n') {
      // A line continuation: neither text nor a separator.
      i += 2;
      continue;
    }
    inWord = true;
    if (c == '\\') {
      // A trailing backslash has nothing to escape and stays as it is.
      word += i + 1 < n ? text[i + 1] : c;
      i += 2;
    } else if (c == '\'') {
      size_t close = text.find('\'', i + 1);
      if (close == std::string_view::npos) return false;
      word.append(text.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (c == '"') {
      ++i;
      for (;;) {
        if (i >= n) return false;
        char d = text[i];
        if (d == '"') {
          ++i;
          break;
        }
        if (d == '\\' && i + 1 < n && escapableInDoubleQuotes(text[i + 1])) {
          if (text[i + 1] != '\n') word += text[i + 1];
          i += 2;
        } else {
          word += d;
          ++i;
        }
      }
    } else {
      word += c;
      ++i;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return true;
}

}  // namespace duzidu
