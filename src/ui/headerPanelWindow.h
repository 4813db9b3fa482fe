// The Header panel: the song's division, format and track count, Apply and Reset, the encoding
// its texts are read in, and the problems the reader found in the loaded file. A modeless tool window of the main window.
#pragma once

#include <QWidget>
#include "document/document.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace duzidu {

class HeaderPanelWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HeaderPanelWindow(Document& doc, QWidget* parent = nullptr);

  // Shows the song's values again (also Reset).
  void refresh();
  void setApplyEnabled(bool enabled);

 private:
  Document& doc_;
  void apply();

  QLineEdit* divider_;
  QRadioButton* type0_;
  QRadioButton* type1_;
  QLabel* tracks_;
  QLabel* length_;
  QPushButton* apply_;
  QPushButton* reset_;
  QLabel* problems_;
  QComboBox* encoding_;
  QPushButton* encodingDefault_;
  QLabel* encodingStatus_;
};

}  // namespace duzidu
