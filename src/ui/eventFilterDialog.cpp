/*
 * Builds the Filter dialog from the document's current filter. It has one box per event kind, a
 * controller-number text, sixteen channel boxes, an only-found box when a find result is on the
 * filter, and a box for edits touching only what is shown. Show all resets the controls without
 * applying them. Ok builds a fresh filter from the controls and refuses text the parser rejects,
 * or a choice with no kind or no channel. It then hands the filter to setEventFilter and accepts.
 * Cancel leaves the document untouched.
 */
#include "ui/eventFilterDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "app/eventListFilter.h"
#include "document/appState.h"
#include "document/document.h"
#include "events/eventFilter.h"
#include "ui/dialogParts.h"

namespace duzidu {

namespace {

QString tracksText(Document& doc) {
  const int selected = countSelectedTracks(doc);
  // No selected track means the filter covers every track.
  if (selected == 0) return QObject::tr("Tracks: all (none is selected in the track list)");
  return QObject::tr("Tracks: the %1 selected in the track list").arg(selected);
}

}  // namespace

bool runEventFilterDialog(QWidget* parent, Document& doc) {
  const EventFilter& current = doc.eventFilter;
  QDialog dialog(parent);
  dialog.setObjectName("eventFilterDialog");
  dialog.setWindowTitle(QObject::tr("Filter"));
  auto* layout = new QVBoxLayout(&dialog);

  auto* kindBox = new QGroupBox(QObject::tr("Kinds of events"), &dialog);
  auto* kindGrid = new QGridLayout(kindBox);
  std::vector<QCheckBox*> kinds;
  for (int k = 0; k < eventKindCount; ++k) {
    auto* box = new QCheckBox(QObject::tr(eventKindNames[k].label), kindBox);
    box->setObjectName(QString("kind_") + eventKindNames[k].word);
    box->setChecked(current.showsKind(static_cast<EventKind>(k)));
    // Kinds are laid four to a row. The controller row goes on row eventKindCount / 4 + 1 and
    // spans the four columns, e.g. with 10 kinds the boxes fill rows 0 to 2 and the controllers go
    // on row 3.
    kindGrid->addWidget(box, k / 4, k % 4);
    kinds.push_back(box);
  }
  auto* controllers = new QLineEdit(&dialog);
  controllers->setObjectName("controllers");
  controllers->setPlaceholderText(QObject::tr("all, or as 7,10,20-31"));
  // An empty text stands for all controllers, so text is filled in only when the filter narrows
  // them.
  if (!current.controllers.all())
    controllers->setText(QString::fromStdString(controllerNumbersText(current.controllers)));
  auto* controllerRow = new QHBoxLayout;
  controllerRow->addWidget(new QLabel(QObject::tr("Controller numbers:"), kindBox));
  controllerRow->addWidget(controllers);
  kindGrid->addLayout(controllerRow, eventKindCount / 4 + 1, 0, 1, 4);
  layout->addWidget(kindBox);

  auto* channelBox = new QGroupBox(QObject::tr("Channels"), &dialog);
  auto* channelGrid = new QGridLayout(channelBox);
  std::vector<QCheckBox*> channels;
  for (int c = 0; c < 16; ++c) {
    auto* box = new QCheckBox(QString::number(c + 1), channelBox);
    box->setObjectName(QString("channel_%1").arg(c + 1));
    // Bit c of the mask is channel c + 1, e.g. bit 0 is the box labelled 1.
    box->setChecked((current.channels >> c) & 1);
    channelGrid->addWidget(box, c / 8, c % 8);
    channels.push_back(box);
  }
  layout->addWidget(channelBox);

  auto* tracks = new QLabel(tracksText(doc), &dialog);
  tracks->setObjectName("tracks");
  layout->addWidget(tracks);
  QCheckBox* onlyFound = nullptr;
  // The only-found box exists only while the filter carries a find result, and it starts checked;
  // later code tests it for null.
  if (current.found) {
    onlyFound = new QCheckBox(
        QObject::tr("Only the events found: %1")
            .arg(QString::fromStdString(findQueryText(*current.found))),
        &dialog);
    onlyFound->setObjectName("onlyFound");
    onlyFound->setChecked(true);
    layout->addWidget(onlyFound);
  }
  auto* editsOnlyShown = new QCheckBox(QObject::tr("Edits touch only what is shown"), &dialog);
  editsOnlyShown->setObjectName("editsOnlyShown");
  // On by default whenever a filter comes on.
  editsOnlyShown->setChecked(!current.narrows() || doc.editsOnlyShown);
  layout->addWidget(editsOnlyShown);

  auto* showAll = new QPushButton(QObject::tr("Show all"), &dialog);
  showAll->setObjectName("showAll");
  // Show all changes only the controls: nothing reaches the document until Ok.
  QObject::connect(showAll, &QPushButton::clicked, &dialog, [&] {
    for (QCheckBox* box : kinds) box->setChecked(true);
    for (QCheckBox* box : channels) box->setChecked(true);
    controllers->clear();
    if (onlyFound) onlyFound->setChecked(false);
  });
  layout->addWidget(showAll, 0, Qt::AlignLeft);
  QLabel* refusal = refusalLabel(&dialog);
  layout->addWidget(refusal);

  layout->addLayout(okCancelRow(&dialog, QObject::tr("Ok"), [&] {
    EventFilter chosen;
    // Kinds and channels are cleared and then rebuilt from the boxes, so an unchecked box is
    // really off.
    chosen.kinds = 0;
    for (int k = 0; k < eventKindCount; ++k)
      chosen.setKind(static_cast<EventKind>(k), kinds[size_t(k)]->isChecked());
    chosen.channels = 0;
    for (int c = 0; c < 16; ++c)
      if (channels[size_t(c)]->isChecked()) chosen.channels = uint16_t(chosen.channels | 1u << c);
    std::string why;
    // The controller text is parsed, and refused with the parser's reason, before the empty-choice
    // check runs.
    if (!parseControllerNumbers(controllers->text().trimmed().toStdString(),
                                &chosen.controllers, &why)) {
      refuseField(refusal, controllers, QString::fromStdString(why));
      return;
    }
    if (chosen.kinds == 0 || chosen.channels == 0) {
      // The focus goes to the first kind box when no kind is chosen, else to the first channel
      // box.
      refuseField(refusal, chosen.kinds == 0 ? kinds[0] : channels[0],
                  QObject::tr("Choose at least one kind of event and one channel: the list "
                              "would show nothing."));
      return;
    }
    // An unchecked or absent box drops the find result from the new filter.
    if (onlyFound && onlyFound->isChecked()) {
      chosen.found = current.found;
      chosen.foundEncoding = current.foundEncoding;
    }
    setEventFilter(doc, chosen, editsOnlyShown->isChecked());
    dialog.accept();
  }));
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace duzidu
