// Help > About: the program's name and version, its author, and a word of warning.
#pragma once

#include <QDialog>

namespace duzidu {

class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace duzidu
