/*
 * Runs a modal Paste dialog with two radio groups, destination and data merging, preset from the
 * settings. Ok writes the choices back and accepts; any other close leaves the settings as they
 * were. It returns true only on Ok.
 */
#include "ui/pasteDialog.h"

#include <QDialog>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "edit/editSettings.h"
#include "ui/dialogParts.h"

namespace duzidu {

bool runPasteDialog(QWidget* parent, EditSettings& settings) {
  QDialog dialog(parent);
  dialog.setObjectName("pasteDialog");
  dialog.setWindowTitle(QObject::tr("Paste"));
  auto* layout = new QVBoxLayout(&dialog);
  // Builds a titled box with one radio button per entry, returned in entry order so the list
  // indices match the entries below.
  auto group = [&](const QString& title, std::initializer_list<std::pair<const char*, QString>>
                                             buttons) {
    auto* box = new QGroupBox(title, &dialog);
    auto* column = new QVBoxLayout(box);
    QList<QRadioButton*> made;
    for (const auto& [name, text] : buttons) {
      auto* button = new QRadioButton(text, box);
      button->setObjectName(name);
      column->addWidget(button);
      made << button;
    }
    layout->addWidget(box);
    return made;
  };
  QList<QRadioButton*> destination = group(
      QObject::tr("Destination"),
      {{"currentTrack", QObject::tr("Current track")}, {"multiple", QObject::tr("Multiple tracks")}});
  QList<QRadioButton*> merging = group(QObject::tr("Data merging"),
                                       {{"replace", QObject::tr("Replace old data")},
                                        {"slide", QObject::tr("Slide old data")},
                                        {"blend", QObject::tr("Blend data")}});
  destination[settings.pasteMulti ? 1 : 0]->setChecked(true);
  // Any merge setting other than replace or slide checks blend.
  merging[settings.pasteMerge == pasteReplace ? 0 : settings.pasteMerge == pasteSlide ? 1 : 2]->setChecked(true);

  layout->addLayout(okCancelRow(&dialog, QObject::tr("Ok"), [&] {
    // pasteMulti is stored as 1 for multiple tracks, else 0.
    settings.pasteMulti = destination[1]->isChecked() ? 1 : 0;
    settings.pasteMerge = merging[0]->isChecked()   ? pasteReplace
                 : merging[1]->isChecked() ? pasteSlide
                                           : pasteBlend;
    dialog.accept();
  }));
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace duzidu
