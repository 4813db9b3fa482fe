/*
 * Shows a song's header values in a tool window and sends edits back through the header-panel
 * functions. refresh reads every field from doc_.song; the constructor ends with it, and Reset
 * calls it too. Apply passes the divider text and the format choice to headerPanelApply, so the
 * song is untouched until then. A pick in the encoding combo takes effect at once through
 * chooseTextEncoding. Make default passes the chosen item to makeTextEncodingDefault, which is
 * given no document. The owner turns Apply on and off through setApplyEnabled.
 */
#include "ui/headerPanelWindow.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/songWarningTexts.h"
#include "model/song.h"
#include "app/headerPanel.h"
#include "app/textEncodingChoice.h"
#include "ui/windowFit.h"

namespace duzidu {

HeaderPanelWindow::HeaderPanelWindow(Document& doc, QWidget* parent)
    : QWidget(parent, Qt::Tool), doc_(doc) {
  setObjectName("headerPanel");
  setWindowTitle("Header");
  auto* layout = new QVBoxLayout(this);

  auto* form = new QFormLayout;
  divider_ = new QLineEdit(this);
  divider_->setObjectName("divider");
  divider_->setMaxLength(15);
  form->addRow("Divider:", divider_);
  layout->addLayout(form);

  auto* formatBox = new QGroupBox("Format", this);
  auto* formatLayout = new QHBoxLayout(formatBox);
  type0_ = new QRadioButton("Type 0", formatBox);
  type0_->setObjectName("type0");
  type1_ = new QRadioButton("Type 1", formatBox);
  type1_->setObjectName("type1");
  formatLayout->addWidget(type0_);
  formatLayout->addWidget(type1_);
  layout->addWidget(formatBox);

  auto* tracksRow = new QFormLayout;
  // The track count and length are shown in labels and cannot be edited here.
  tracks_ = new QLabel("0", this);
  tracks_->setObjectName("tracks");
  tracksRow->addRow("Tracks:", tracks_);
  length_ = new QLabel(this);
  length_->setObjectName("length");
  tracksRow->addRow("Length:", length_);
  layout->addLayout(tracksRow);

  auto* buttons = new QHBoxLayout;
  apply_ = new QPushButton("Apply", this);
  apply_->setObjectName("apply");
  reset_ = new QPushButton("Reset", this);
  reset_->setObjectName("reset");
  // Enter and Esc do nothing here: no button is the default.
  for (QPushButton* button : {apply_, reset_}) {
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);

  // Not an edit: the choice only says how the texts' bytes read, so it takes effect at once.
  auto* encodingRow = new QHBoxLayout;
  encoding_ = new QComboBox(this);
  encoding_->setObjectName("textEncoding");
  encoding_->setMaxVisibleItems(20);
  encodingDefault_ = new QPushButton("Make default", this);
  encodingDefault_->setObjectName("textEncodingDefault");
  encodingDefault_->setAutoDefault(false);
  encodingDefault_->setToolTip("Open songs in this encoding from now on");
  encodingRow->addWidget(new QLabel("Text encoding:", this));
  encodingRow->addWidget(encoding_, 1);
  encodingRow->addWidget(encodingDefault_);
  layout->addLayout(encodingRow);
  encodingStatus_ = new QLabel(this);
  encodingStatus_->setObjectName("textEncodingStatus");
  encodingStatus_->setWordWrap(true);
  layout->addWidget(encodingStatus_);

  auto* problemsTitle = new QLabel("File problems:", this);
  layout->addWidget(problemsTitle);
  problems_ = new QLabel(this);
  problems_->setObjectName("problems");
  problems_->setWordWrap(true);
  problems_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A minimum of 36 average characters keeps word wrap from squeezing the problem lines into a
  // narrow column.
  problems_->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
  layout->addWidget(problems_);
  layout->addStretch(1);

  connect(apply_, &QPushButton::clicked, this, &HeaderPanelWindow::apply);
  connect(reset_, &QPushButton::clicked, this, &HeaderPanelWindow::refresh);
  // activated is emitted only for the user's own pick, not when refresh sets the index; the item
  // index becomes a choice through textEncodingChoiceOf, read against the current song.
  connect(encoding_, &QComboBox::activated, this, [this](int item) {
    chooseTextEncoding(doc_, textEncodingChoiceOf(doc_.song, item));
  });
  connect(encodingDefault_, &QPushButton::clicked, this, [this] {
    // currentIndex is either the item refresh last selected or the one the user picked.
    makeTextEncodingDefault(textEncodingChoiceOf(doc_.song, encoding_->currentIndex()));
  });
  // Fills every field before the panel is first shown.
  refresh();
}

void HeaderPanelWindow::refresh() {
  HeaderPanelValues values = headerPanelValues(doc_.song);
  divider_->setText(QString::fromStdString(values.divider));
  (values.type0 ? type0_ : type1_)->setChecked(true);
  tracks_->setText(QString::fromStdString(values.tracks));
  length_->setText(QString::fromStdString(values.length));
  {
    // Signals are blocked while the combo is cleared and refilled, so rebuilding it reports no
    // index changes to listeners.
    QSignalBlocker quiet(encoding_);
    encoding_->clear();
    for (const std::string& item : textEncodingItems(doc_.song))
      encoding_->addItem(QString::fromStdString(item));
    // textEncodingItem gives the index of the song's encoding among the items just added.
    encoding_->setCurrentIndex(textEncodingItem(doc_.song));
  }
  encodingStatus_->setText(QString::fromStdString(textEncodingStatus(doc_.song)));
  std::vector<std::string> lines = songProblemTexts(doc_.song);
  QStringList shown;
  for (const std::string& line : lines) shown << QString::fromStdString(line);
  // With no problems, a fixed text is shown rather than an empty label.
  problems_->setText(shown.isEmpty() ? QString(noSongWarningsText) : shown.join('\n'));
  // More problems than the open panel was laid out for: it grows rather than clip the rest.
  if (isVisible()) showWholeText(problems_);
}

void HeaderPanelWindow::setApplyEnabled(bool enabled) { apply_->setEnabled(enabled); }

void HeaderPanelWindow::apply() {
  // A checked Type 0 sends true; otherwise Type 1 is meant, and false is sent.
  headerPanelApply(doc_, divider_->text().toStdString(), type0_->isChecked());
}

}  // namespace duzidu
