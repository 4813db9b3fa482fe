/*
 * Builds the About box: three lines of text, each centred, stacked above one centred Ok button
 * that accepts the dialog. Every widget is parented to the dialog, which frees them with itself.
 */
#include "ui/aboutDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace duzidu {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About");
  setObjectName("aboutDialog");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 18, 24, 14);
  layout->setSpacing(8);
  for (const char* line : {"VU DUVE Duzidu v.0.03", "Written by the VU DUVE Duzidu developers",
                           "Sorry, this is still hardly a finished program."}) {
    auto* label = new QLabel(line, this);
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(label);
  }
  layout->addSpacing(6);
  auto* ok = new QPushButton("Ok", this);
  ok->setObjectName("ok");
  // As the default button, Ok is pressed by Enter anywhere in the box.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // Esc closes it through QDialog's own reject().
}

}  // namespace duzidu
