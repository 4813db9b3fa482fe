/*
 * Connects a document to its windows and its player, and supplies the title text, error boxes and
 * the file chooser. The hooks fall back to a silent set, so hooks() always has a target. A player
 * set with setPlayer is shared and not owned; without one, a private player is made on first use.
 * The chooser's starting folder is a single static string shared by every document.
 */
#include "document/document.h"

#include "document/songPlayer.h"
#include "platform/viewHooks.h"

namespace duzidu {

// trackSummaries starts empty with a null deleter, so whatever fills it must bring its own
// deleter.
Document::Document() : trackSummaries(nullptr, nullptr), hooks_(&silentHooks_) {}

Document::~Document() {
  // A shared player must not go on reading this song.
  if (player_ && player_->owner == this) {
    player_->player.stop();
    player_->player.resumePending = false;
    player_->player.playCursor = nullptr;
    player_->owner = nullptr;
  }
}

void Document::setHooks(ViewHooks* hooks) { hooks_ = hooks ? hooks : &silentHooks_; }

void Document::setPlayer(SongPlayer* player) { player_ = player; }

SongPlayer& Document::songPlayer() const {
  if (player_) return *player_;
  // The player is made on the first call, even through a const document, which is why the member
  // is mutable.
  if (!ownPlayer_) {
    ownPlayer_ = std::make_unique<SongPlayer>();
    ownPlayer_->owner = this;
  }
  return *ownPlayer_;
}

Player& Document::player() const { return songPlayer().player; }

void showError(const Document& doc, int messageId, const std::string& reason) {
  const char* text = messageText(messageId);
  std::string message = text ? text : "";
  // Text "Cannot open" with reason "no such file" gives "Cannot open\nno such file". A null text
  // gives the reason alone, with no leading newline.
  if (!reason.empty()) message += (message.empty() ? "" : "\n") + reason;
  doc.hooks().showError(messageId, message);
}

std::string titleText(const Document& doc) {
  std::string title = appTitle;
  title += doc.modified ? " - [*] " : " - ";
  title += doc.fileName.empty() ? std::string(untitledName) : doc.fileName;
  return title;
}

void updateTitle(Document& doc) { doc.hooks().documentChanged(changeFile); }

void markModified(Document& doc) {
  doc.modified = true;
  updateTitle(doc);
}

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  // A slash at index 0 keeps the root "/" rather than giving an empty folder.
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string& lastDrive() {
  static std::string folder;  // program-wide: every window's chooser starts where any last chose
  return folder;
}

bool fileDialog(const FileChooser& choose, const std::string& title,
                const std::string& initialText, const std::string& okText, std::string& result,
                const std::string& startFolder) {
  FileRequest request{title, initialText, okText, startFolder.empty() ? lastDrive() : startFolder};
  std::string chosen;
  // A missing chooser, a cancel and an empty path all return false, leaving result and lastDrive
  // untouched.
  if (!choose || !choose(request, chosen) || chosen.empty()) return false;
  result = chosen;
  // Where the chooser starts next time: the folder of this choice.
  lastDrive() = folderOf(chosen);
  return true;
}

}  // namespace duzidu
