#include "ui/playerControls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

#include "app/outputChoice.h"
#include "app/transport.h"

namespace duzidu {

namespace {
constexpr int shownCharacters = 16;  // the label's width: long port names are elided
}

PlayerControls::PlayerControls(Player& player, QWidget* parent)
    : QWidget(parent), player_(player) {
  setObjectName("playerControls");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  loop_ = new QCheckBox("Loop", this);
  loop_->setObjectName("loop");
  loop_->setToolTip("Loop marked range");
  loop_->setChecked(player_.loopMarkedRange);
  // Space plays and stops: a focused box would take it as a click.
  loop_->setFocusPolicy(Qt::TabFocus);
  connect(loop_, &QCheckBox::toggled, this, [this](bool on) {
    setLoopMarkedRange(player_, on);
    emit loopToggled(on);
  });
  layout->addWidget(loop_);
  output_ = new QLabel(this);
  output_->setObjectName("output");
  output_->setFixedWidth(output_->fontMetrics().averageCharWidth() * shownCharacters);
  layout->addWidget(output_);
  // The output is set up again at Play: the notice of the start shows the new one.
  listener_ = player_.addListener([this](const PlayerNotice& notice) {
    if (notice.kind == PlayerNotice::State) refreshOutput();
  });
  refreshOutput();
}

PlayerControls::~PlayerControls() { player_.removeListener(listener_); }

void PlayerControls::showLoop(bool on) {
  QSignalBlocker block(loop_);
  loop_->setChecked(on);
}

void PlayerControls::refreshOutput() {
  QString name = QString::fromStdString(outputInUse(player_));
  output_->setToolTip(name);
  output_->setText(output_->fontMetrics().elidedText(name, Qt::ElideRight, output_->width()));
}

}  // namespace duzidu
