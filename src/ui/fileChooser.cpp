#include "ui/fileChooser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace duzidu {

namespace {

constexpr const char* songFilters = "MIDI files (*.mid *.MID *.midi *.kar);;All files (*)";
constexpr const char* anyFileFilter = "All files (*)";

// The request's pattern says what is chosen: the song pattern asks for MIDI files, anything else
// (the player's program) for any file.
bool wantsSongFiles(const FileRequest& request) {
  return QString::fromStdString(request.initialText).compare("*.MID", Qt::CaseInsensitive) == 0;
}

}  // namespace

bool chooseFileDialog(QWidget* owner, const FileRequest& request, std::string& path) {
  QFileDialog dialog(owner, QString::fromStdString(request.title));
  // Qt's own dialog on every desktop: the same look everywhere, and tests can drive it.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  bool saving = request.okText == "Save";
  dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilter(wantsSongFiles(request) ? songFilters : anyFileFilter);
  // The same rule as the core's withSongExtension, applied here too so that the dialog's question
  // about replacing a file asks about the name that will be written.
  if (saving && wantsSongFiles(request)) dialog.setDefaultSuffix("mid");
  if (!request.okText.empty())
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(request.okText));
  QString folder = QFile::decodeName(request.startFolder.c_str());
  dialog.setDirectory(folder.isEmpty() || !QDir(folder).exists() ? QDir::currentPath() : folder);
  if (dialog.exec() != QDialog::Accepted) return false;
  QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return false;
  path = QFile::encodeName(QDir::cleanPath(QFileInfo(chosen.first()).absoluteFilePath()))
             .toStdString();
  return true;
}

}  // namespace duzidu
