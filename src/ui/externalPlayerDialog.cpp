/*
 * Builds the external-player settings dialog and carries its values both ways.
 * runExternalPlayerDialog copies the player's settings into an ExternalPlayerValues, loads them
 * with setValues, runs the dialog modally and, only when it is accepted, reads values() back into
 * the player. Browse fills the name field from a file chooser without touching the stored
 * settings, so Cancel still discards it. The adjustment stays text in the dialog and becomes an
 * integer only when values() reads it.
 */
#include "ui/externalPlayerDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/document.h"
#include "platform/profile.h"
#include "playback/player.h"
#include "ui/fileChooser.h"

namespace duzidu {

namespace {

// Longest text the name and parameter fields accept while typing; runExternalPlayerDialog trims
// again to extPlayerTextLimit when it stores them.
constexpr int pathLimit = 260;
// Characters the adjustment field takes; values() cuts its text to the same count before parsing
// it.
constexpr int adjustLimit = 15;

}  // namespace

ExternalPlayerDialog::ExternalPlayerDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("externalPlayerDialog");
  setWindowTitle("External Player");
  auto* layout = new QVBoxLayout(this);

  use_ = new QCheckBox("Use external player", this);
  use_->setObjectName("use");
  layout->addWidget(use_);

  auto* grid = new QGridLayout;
  name_ = new QLineEdit(this);
  name_->setObjectName("name");
  name_->setMaxLength(pathLimit);
  // About 40 average characters wide, so a typical program path shows without scrolling.
  name_->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
  auto* browse = new QPushButton("Browse", this);
  browse->setObjectName("browse");
  // Not auto-default, so Enter in a field presses Ok, the default button, rather than Browse.
  browse->setAutoDefault(false);
  grid->addWidget(new QLabel("Player name:", this), 0, 0);
  grid->addWidget(name_, 0, 1);
  grid->addWidget(browse, 0, 2);
  parameters_ = new QLineEdit(this);
  parameters_->setObjectName("parameters");
  parameters_->setMaxLength(pathLimit);
  grid->addWidget(new QLabel("Player parameters:", this), 1, 0);
  // The parameters field spans the name and Browse columns.
  grid->addWidget(parameters_, 1, 1, 1, 2);
  layout->addLayout(grid);

  hide_ = new QCheckBox("Start hidden", this);
  hide_->setObjectName("hide");
  debug_ = new QCheckBox("Debug mode", this);
  debug_->setObjectName("debug");
  layout->addWidget(hide_);
  layout->addWidget(debug_);

  auto* adjustRow = new QHBoxLayout;
  adjust_ = new QLineEdit("0", this);
  adjust_->setObjectName("adjust");
  adjust_->setMaxLength(adjustLimit);
  adjust_->setAlignment(Qt::AlignRight);
  // Wide enough for nine digits plus room for the frame; longer texts up to the limit scroll
  // inside the field.
  adjust_->setFixedWidth(fontMetrics().horizontalAdvance("000000000") + 14);
  adjustRow->addWidget(new QLabel("Time adjustment:", this));
  adjustRow->addWidget(adjust_);
  adjustRow->addWidget(new QLabel("ms", this));
  adjustRow->addStretch(1);
  layout->addLayout(adjustRow);

  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("Ok", this);
  ok->setObjectName("ok");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("cancel");
  cancel->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(browse, &QPushButton::clicked, this, &ExternalPlayerDialog::browse);
}

void ExternalPlayerDialog::setValues(const ExternalPlayerValues& values) {
  use_->setChecked(values.use);
  name_->setText(QString::fromStdString(values.name));
  parameters_->setText(QString::fromStdString(values.parameters));
  hide_->setChecked(values.hide);
  debug_->setChecked(values.debug);
  adjust_->setText(QString::number(values.adjustMs));
}

ExternalPlayerValues ExternalPlayerDialog::values() const {
  ExternalPlayerValues values;
  values.use = use_->isChecked();
  values.name = name_->text().toStdString();
  values.parameters = parameters_->text().toStdString();
  values.hide = hide_->isChecked();
  values.debug = debug_->isChecked();
  values.adjustMs = parseProfileInt(adjust_->text().left(adjustLimit).toStdString());
  return values;
}

void ExternalPlayerDialog::browse() {
  std::string path;
  // The chooser is given this dialog as its owner, so it opens over it.
  const FileChooser choose = [this](const FileRequest& request, std::string& chosen) {
    return chooseFileDialog(this, request, chosen);
  };
  // Only a chosen path replaces the name; a cancelled chooser leaves the field as it was.
  if (fileDialog(choose, "Select external player", "*.EXE", "Select", path))
    name_->setText(QString::fromStdString(path));
}

bool runExternalPlayerDialog(QWidget* parent, Document& doc) {
  Player& player = doc.player();
  ExternalPlayer& external = player.external;
  ExternalPlayerDialog dialog(parent);
  // Field order follows ExternalPlayerValues: use, name, parameters, hide, debug, adjustMs.
  dialog.setValues({player.useExtPlayer, external.extPlayerName, external.extPlayerParms,
                    external.extPlayerHide, external.extPlayerDebug, external.extPlayerAdjust});
  // Cancel, Esc or closing the window returns here, before any player field is written.
  if (dialog.exec() != QDialog::Accepted) return false;
  ExternalPlayerValues values = dialog.values();
  player.useExtPlayer = values.use;
  // Cut to extPlayerTextLimit counted in bytes of the UTF-8 text, whatever the field allowed.
  external.extPlayerName = values.name.substr(0, extPlayerTextLimit);
  external.extPlayerParms = values.parameters.substr(0, extPlayerTextLimit);
  external.extPlayerHide = values.hide;
  external.extPlayerDebug = values.debug;
  external.extPlayerAdjust = values.adjustMs;
  return true;
}

}  // namespace duzidu
