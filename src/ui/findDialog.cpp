/*
 * Runs the Find commands: Find opens a modal dialog whose fields start from the document's last
 * query, and the other commands reuse that query without asking. Each button reads the fields
 * afresh through one lambda that either builds a FindQuery or shows why a field is refused and
 * yields none. Find next and Find previous leave the dialog open, while Mark all found closes it
 * once something is marked. The last message the dialog produced is the command's return value, so
 * the caller can show it after the dialog has closed.
 */
#include "ui/findDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "app/findCommands.h"
#include "document/document.h"
#include "platform/commandIds.h"
#include "ui/dialogParts.h"

namespace duzidu {

namespace {

// Zero repeats the query's text, because nothing was marked to count; any other count is stated,
// so 3 reads "3 found and marked: …".
QString markedText(uint32_t count, const FindQuery& query) {
  if (count == 0)
    return QObject::tr("Not found: %1.").arg(QString::fromStdString(findQueryText(query)));
  return QObject::tr("%1 found and marked: the list shows them and the edits touch only them.")
      .arg(count);
}

QString runFindDialog(QWidget* parent, Document& doc) {
  QDialog dialog(parent);
  dialog.setObjectName("findDialog");
  dialog.setWindowTitle(QObject::tr("Find"));
  // With no earlier search, the fields start from a default-constructed query.
  const FindQuery last = doc.lastFind.value_or(FindQuery{});
  auto* kind = new QComboBox(&dialog);
  kind->setObjectName("kind");
  for (const char* name : findKindNames) kind->addItem(QObject::tr(name));
  // The combo index and the FindKind value are cast to each other here, in fitFields and in query,
  // so the order of findKindNames must follow the enum's order.
  kind->setCurrentIndex(static_cast<int>(last.kind));
  auto* value = new QLineEdit(&dialog);
  value->setObjectName("value");
  value->setText(QString::fromStdString(findRangeText(last)));
  auto* controller = new QLineEdit(&dialog);
  controller->setObjectName("controller");
  controller->setPlaceholderText(QObject::tr("any"));
  // A negative controller in the last query leaves the field empty, so it shows the "any"
  // placeholder.
  if (last.controller >= 0) controller->setText(QString::number(last.controller));
  auto* text = new QLineEdit(QString::fromStdString(last.text), &dialog);
  text->setObjectName("text");
  auto* status = new QLabel(&dialog);
  status->setObjectName("status");
  status->setWordWrap(true);
  QLabel* refusal = refusalLabel(&dialog);

  // Enables only the fields the chosen kind reads: value for every kind but Text, controller only
  // for Controller, and text only for Text.
  auto fitFields = [=] {
    const auto k = static_cast<FindKind>(kind->currentIndex());
    value->setEnabled(k != FindKind::Text);
    value->setPlaceholderText(k == FindKind::Note ? QObject::tr("C 6, or C 6 - G 6; empty: any")
                                                  : QObject::tr("64, or 0-63; empty: any"));
    controller->setEnabled(k == FindKind::Controller);
    text->setEnabled(k == FindKind::Text);
  };
  // Run once before the connection, so the fields already match the kind taken from the last
  // query.
  fitFields();
  QObject::connect(kind, &QComboBox::currentIndexChanged, &dialog, fitFields);

  // The query the fields hold; none (with the reason shown) when a field is not one.
  auto query = [&]() -> std::optional<FindQuery> {
    FindQuery q;
    q.kind = static_cast<FindKind>(kind->currentIndex());
    std::string why;
    if (q.kind == FindKind::Text) {
      q.text = text->text().toStdString();
      if (q.text.empty()) {
        refuseField(refusal, text, QObject::tr("Type the text to find."));
        return std::nullopt;
      }
    } else if (!parseFindRange(q.kind, value->text().toStdString(), &q.low, &q.high, &why)) {
      refuseField(refusal, value, QString::fromStdString(why));
      return std::nullopt;
    }
    // An empty field keeps the query's default controller; otherwise the text must be a whole
    // number from 0 to 127, so "200" or "x" is refused.
    if (q.kind == FindKind::Controller && !controller->text().trimmed().isEmpty()) {
      bool number = false;
      const int n = controller->text().trimmed().toInt(&number);
      if (!number || n < 0 || n > 127) {
        refuseField(refusal, controller, QObject::tr("A controller is a number 0-127."));
        return std::nullopt;
      }
      q.controller = n;
    }
    // A valid query hides any refusal left by an earlier attempt.
    refusal->hide();
    return q;
  };

  // Captured by reference and returned after exec: it holds the message of the last search or
  // marking run in the dialog, and stays empty when none ran or each one was refused.
  QString said;
  auto find = [&](FindDirection direction) {
    if (std::optional<FindQuery> q = query()) {
      said = QString::fromStdString(findInDocument(doc, *q, direction).message);
      status->setText(said);
    }
  };
  auto* next = new QPushButton(QObject::tr("Find &next"), &dialog);
  next->setObjectName("findNext");
  next->setDefault(true);
  auto* previous = new QPushButton(QObject::tr("Find &previous"), &dialog);
  previous->setObjectName("findPrevious");
  auto* markAll = new QPushButton(QObject::tr("&Mark all found"), &dialog);
  markAll->setObjectName("markAllFound");
  auto* close = new QPushButton(QObject::tr("Close"), &dialog);
  close->setObjectName("close");
  QObject::connect(next, &QPushButton::clicked, &dialog, [&] { find(FindDirection::Next); });
  QObject::connect(previous, &QPushButton::clicked, &dialog,
                   [&] { find(FindDirection::Previous); });
  QObject::connect(markAll, &QPushButton::clicked, &dialog, [&] {
    std::optional<FindQuery> q = query();
    if (!q) return;
    const uint32_t count = markAllFound(doc, *q);
    said = markedText(count, *q);
    status->setText(said);
    // Only a marking that found something closes the dialog; with zero found, it stays open and
    // shows the Not found text.
    if (count > 0) dialog.accept();
  });
  // Whether the dialog is accepted or rejected does not change the return value: said keeps the
  // last message either way.
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);

  auto* form = new QFormLayout(&dialog);
  form->addRow(QObject::tr("Kind:"), kind);
  form->addRow(QObject::tr("Value or range:"), value);
  form->addRow(QObject::tr("Controller number:"), controller);
  form->addRow(QObject::tr("Text contains:"), text);
  form->addRow(refusal);
  form->addRow(status);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {next, previous, markAll, close}) buttons->addWidget(button);
  form->addRow(buttons);
  dialog.exec();
  return said;
}

}  // namespace

// Find next, Find previous and Mark all found open the dialog when the document has no last query,
// so their first use asks for one.
QString runFindCommand(QWidget* parent, Document& doc, int commandId) {
  switch (commandId) {
    case cmdFind: return runFindDialog(parent, doc);
    case cmdFindNext:
    case cmdFindPrevious:
      if (!doc.lastFind) return runFindDialog(parent, doc);
      return QString::fromStdString(
          findAgain(doc, commandId == cmdFindNext ? FindDirection::Next : FindDirection::Previous)
              .message);
    case cmdMarkAllFound:
      if (!doc.lastFind) return runFindDialog(parent, doc);
      {
        const FindQuery query = *doc.lastFind;
        return markedText(markAllFound(doc, query), query);
      }
    // Any other command id has nothing to say, so an empty text is returned.
    default: return {};
  }
}

}  // namespace duzidu
