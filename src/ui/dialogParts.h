// Pieces every edit dialog uses: the Ok/Cancel row, the line that says why a value was refused,
// and entry fields that give back exactly the bytes they were filled with while untouched.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>

class QDialog;
class QLabel;
class QLayout;
class QLineEdit;
class QWidget;

namespace duzidu {

// Ok (the default button, running `onOk`, which accepts the dialog or refuses a field) and
// Cancel side by side; Esc rejects as every QDialog does. Returns the row for the dialog's layout.
QLayout* okCancelRow(QDialog* dialog, const QString& okText, std::function<void()> onOk);

// A hidden line for the reason a value is refused.
QLabel* refusalLabel(QWidget* parent);
// Shows the reason and gives the field the focus with its text selected; the dialog stays open.
void refuseField(QLabel* refusal, QWidget* field, const QString& why);

// File bytes shown as text, decoded in `encoding` (the song's).
QString bytesToText(const std::string& bytes, std::string_view encoding);

// An entry field filled with bytes: reads back those bytes while its text is as filled, else
// the typed text as UTF-8 (the core stores it in the song's encoding).
class ByteField {
 public:
  explicit ByteField(QLineEdit* edit) : edit_(edit) {}
  // A text's bytes are shown decoded in `encoding`; fields of numbers are ASCII in any.
  void set(const std::string& bytes, std::string_view encoding = "UTF-8");
  std::string get() const;
  QLineEdit* edit() const { return edit_; }

 private:
  QLineEdit* edit_;
  std::string bytes_;
  QString shown_;
};

}  // namespace duzidu
