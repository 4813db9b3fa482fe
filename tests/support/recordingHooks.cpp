/*
 * Records each ViewHooks call as a line of text in calls, with the details of each kind kept in
 * its own list, and answers questions and file choosers through optional scripts. GlobalStateGuard
 * resets program-wide state on entry and exit. It installs the recorder on its document and its
 * MemoryProfile as the profile, and connects the player's listener. The destructor removes that
 * listener before resetting the state again.
 */
#include "support/recordingHooks.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "app/playerViews.h"
#include "document/document.h"
#include "document/undoClipboard.h"
#include "model/eventBuffer.h"
#include "model/song.h"
#include "playback/player.h"

namespace duzidu {

void RecordingHooks::clear() {
  calls.clear();
  errors.clear();
  errorTexts.clear();
  questions.clear();
  warnings.clear();
  fileRequests.clear();
  closeRequests = 0;
  changed = 0;
}

int RecordingHooks::count(const std::string& name) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

int RecordingHooks::indexOf(const std::string& name) const {
  auto found = std::find(calls.begin(), calls.end(), name);
  return found == calls.end() ? -1 : static_cast<int>(found - calls.begin());
}

// Bit n adds names[n]: 0x3 gives "changed song position". Bits above the eighth add no name.
std::string changeText(uint32_t changes) {
  static const char* const names[] = {"song",      "position", "marks",   "selection",
                                      "trackList", "header",   "enabled", "file"};
  std::string text = "changed";
  for (size_t bit = 0; bit < std::size(names); ++bit)
    if (changes & (1u << bit)) text += std::string(" ") + names[bit];
  return text;
}

void RecordingHooks::documentChanged(uint32_t changes) {
  calls.push_back(changeText(changes));
  // changed collects bits across calls until clear().
  changed |= changes;
}

void RecordingHooks::showEventListWindow() { calls.push_back("showEventListWindow"); }
void RecordingHooks::showTrackListWindow() { calls.push_back("showTrackListWindow"); }
void RecordingHooks::showHeaderPanel() { calls.push_back("showHeaderPanel"); }

void RecordingHooks::requestClose() {
  ++closeRequests;
  calls.push_back("requestClose");
}

void RecordingHooks::showError(int messageId, const std::string& text) {
  errors.push_back(messageId);
  errorTexts.push_back(text);
  calls.push_back("error " + std::to_string(messageId));
}

void RecordingHooks::showWarning(const std::string& text, const std::string&) {
  warnings.push_back(text);
  calls.push_back("warning");
}

Answer RecordingHooks::askQuestion(const std::string& text, const std::string&) {
  questions.push_back(text);
  calls.push_back("question");
  // With no script set, every question is answered Cancel.
  return onQuestion ? onQuestion(text) : Answer::Cancel;
}

bool RecordingHooks::chooseFile(const FileRequest& request, std::string& path) {
  fileRequests.push_back(request);
  calls.push_back("chooseFile " + request.title);
  // With no script set, no file is chosen and path is left as the caller passed it.
  return onChooseFile ? onChooseFile(request, path) : false;
}

GlobalStateGuard::GlobalStateGuard() {
  resetAll();
  doc.setHooks(&hooks);
  // The profile set here is the guard's own member, and the destructor sets it back to null before
  // that member goes away.
  setProfile(&memoryProfile);
  connectPlayer();
}

GlobalStateGuard::~GlobalStateGuard() {
  // The listener id kept by connectPlayer is removed while doc and its player still exist.
  doc.player().removeListener(playerListener_);
  resetAll();
  setProfile(nullptr);
}

void GlobalStateGuard::reset() {
  resetAll();
  // A new document in the old one's place, so that references to it stay valid; it keeps the
  // hooks the test gave the old one.
  ViewHooks* kept = &doc.hooks();
  // Destroying and rebuilding in place keeps doc at the same address, so references a test holds
  // stay valid. The new document then gets the old hooks and a new player listener.
  doc.~Document();
  new (&doc) Document;
  doc.setHooks(kept);
  connectPlayer();
}

void GlobalStateGuard::connectPlayer() {
  // The id is kept so the destructor can remove this listener.
  playerListener_ = connectPlayerToViews(doc.player(), hooks);
}

void GlobalStateGuard::resetAll() {
  freeClipboard();
  setEventBufferMemoryLimit(0);
  lastDrive().clear();
}

}  // namespace duzidu
