// Settings > External player: which program plays the song instead of the MIDI ports, with what
// parameters, and how its position display is adjusted.
#pragma once

#include <QDialog>
#include <string>
#include "document/document.h"

class QCheckBox;
class QLineEdit;

namespace duzidu {

struct ExternalPlayerValues {
  bool use = false;
  std::string name;
  std::string parameters;
  bool hide = false;
  bool debug = false;
  int adjustMs = 0;
};

class ExternalPlayerDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ExternalPlayerDialog(QWidget* parent = nullptr);

  void setValues(const ExternalPlayerValues& values);
  // What the fields hold; the adjustment's text (15 characters at most) read as a decimal integer.
  ExternalPlayerValues values() const;

 private:
  void browse();

  QCheckBox* use_;
  QLineEdit* name_;
  QLineEdit* parameters_;
  QCheckBox* hide_;
  QCheckBox* debug_;
  QLineEdit* adjust_;
};

// Runs the dialog on the player settings: Ok stores every field and returns true; Cancel and Esc
// change nothing.
bool runExternalPlayerDialog(QWidget* parent, Document& doc);

}  // namespace duzidu
