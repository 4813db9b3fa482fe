/*
 * Edits an EventDialogFields in place through a QDialog subclass whose text controls are
 * ByteFields. show() copies the fields into the controls and sets which controls are visible, and
 * store() copies the controls back into the fields. A type change (a new list row, or the list
 * gaining or losing the focus) runs setUp: it stores, lets the core's selectEventType rewrite the
 * fields for that type against the edited event, and shows them again. settingUp_ keeps show's own
 * row change from starting setUp again. Ok stores, takes the type from the list and runs the
 * core's checks, then either refuses on the named field or accepts.
 */
#include "ui/eventDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "events/eventDialog.h"
#include "events/eventFieldCheck.h"
#include "ui/dialogParts.h"

namespace duzidu {

namespace {

class EventDialog : public QDialog {
 public:
  // field() runs in the initializer list after the QDialog base exists, so each line edit is
  // created with this dialog as its parent.
  EventDialog(QWidget* parent, const Song& song, EventDialogFields& fields, const Event& edited)
      : QDialog(parent),
        song_(song),
        fields_(fields),
        edited_(edited),
        midiTime_(field("midiTime")),
        realTime_(field("realTime")),
        track_(field("track")),
        channel_(field("channel")),
        parm1_(field("parm1")),
        parm2_(field("parm2")) {
    setObjectName("eventDialog");
    setWindowTitle(tr("Event"));
    types_ = new QListWidget(this);
    types_->setObjectName("types");
    for (const EventType& type : eventTypes) types_->addItem(QString::fromLatin1(type.text));
    // The filter turns focus changes on the list into setUp calls; see eventFilter.
    types_->installEventFilter(this);
    midiTime_.edit()->setAlignment(Qt::AlignRight);

    trackLabel_ = new QLabel(tr("Track:"), this);
    channelLabel_ = new QLabel(tr("Channel:"), this);
    auto* times = new QFormLayout;
    times->addRow(tr("MIDI Time:"), midiTime_.edit());
    times->addRow(tr("Real Time:"), realTime_.edit());
    times->addRow(trackLabel_, track_.edit());
    times->addRow(channelLabel_, channel_.edit());
    auto* typeColumn = new QVBoxLayout;
    typeColumn->addWidget(new QLabel(tr("Event type:"), this));
    typeColumn->addWidget(types_);
    auto* top = new QHBoxLayout;
    top->addLayout(times);
    top->addLayout(typeColumn);

    auto* group = new QGroupBox(tr("Event Parameters"), this);
    parm1Label_ = new QLabel(group);
    parm2Label_ = new QLabel(group);
    auto* parms = new QFormLayout(group);
    parms->setLabelAlignment(Qt::AlignRight);
    parms->addRow(parm1Label_, parm1_.edit());
    parms->addRow(parm2Label_, parm2_.edit());
    // The first parameter gets room for about 40 average characters.
    parm1_.edit()->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    textAsUtf8_ = new QCheckBox(tr("Store a text the song's encoding cannot hold as UTF-8"), group);
    textAsUtf8_->setObjectName("textAsUtf8");
    textAsUtf8_->setChecked(fields_.textAsUtf8);
    parms->addRow(textAsUtf8_);

    refusal_ = refusalLabel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addWidget(refusal_);
    layout->addLayout(okCancelRow(this, tr("OK"), [this] { ok(); }));

    // The times are filled with the default UTF-8 encoding, and show() fills the rest.
    midiTime_.set(fields_.midiTime);
    realTime_.set(fields_.realTime);
    // show() runs before the row-changed connection exists, so filling in the starting row here
    // sets nothing up.
    show(fields_.type);
    connect(types_, &QListWidget::currentRowChanged, this, [this](int type) { setUp(type); });
    QWidget* focused = fieldWidget(fields_.focus);
    (focused ? focused : midiTime_.edit())->setFocus();
  }

 protected:
  // The list is laid out only now: before, it could not scroll to the event's type.
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    types_->scrollToItem(types_->currentItem());
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == types_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
      setUp(types_->currentRow());
    return QDialog::eventFilter(watched, event);
  }

 private:
  QLineEdit* field(const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setMaxLength(255);
    return edit;
  }

  // What the controls hold now, back into the fields.
  void store() {
    fields_.midiTime = midiTime_.get();
    fields_.realTime = realTime_.get();
    fields_.track = track_.get();
    fields_.channel = channel_.get();
    fields_.parm1 = parm1_.get();
    fields_.parm2 = parm2_.get();
    fields_.textAsUtf8 = textAsUtf8_->isChecked();
  }

  void setUp(int type) {
    // show() calls setCurrentRow, which emits currentRowChanged; without this guard that signal
    // would store and set up again in the middle of showing.
    if (settingUp_) return;
    // The controls are stored first, so typed text reaches selectEventType rather than being lost
    // with the type change.
    store();
    selectEventType(fields_, song_, edited_, type);
    show(fields_.type);
  }

  // The fields and the controls' visibility as set-up decided them.
  void show(int type) {
    settingUp_ = true;
    types_->setCurrentRow(type);
    track_.set(fields_.track);
    channel_.set(fields_.channel);
    // Only the first parameter can be a text, so only it is decoded in the song's encoding; the
    // other fields use UTF-8.
    parm1_.set(fields_.parm1, song_.encoding.name);
    parm2_.set(fields_.parm2);
    parm1Label_->setText(QString::fromLatin1(fields_.parm1Label));
    parm2Label_->setText(QString::fromLatin1(fields_.parm2Shown ? fields_.parm2Label : ""));
    for (QWidget* w : {static_cast<QWidget*>(parm2Label_), static_cast<QWidget*>(parm2_.edit())})
      w->setVisible(fields_.parm2Shown), w->setEnabled(fields_.parm2Shown);
    for (QWidget* w : {static_cast<QWidget*>(channelLabel_), static_cast<QWidget*>(channel_.edit())})
      w->setVisible(fields_.channelShown), w->setEnabled(fields_.channelShown);
    for (QWidget* w : {static_cast<QWidget*>(trackLabel_), static_cast<QWidget*>(track_.edit())})
      w->setVisible(fields_.trackShown), w->setEnabled(fields_.trackShown);
    // The UTF-8 box appears only for types whose first parameter is a text; a row outside the type
    // table hides it.
    textAsUtf8_->setVisible(type >= 0 && type < eventTypeCount &&
                            eventTypes[type].parm1 == ParmKind::Text);
    settingUp_ = false;
  }

  QWidget* fieldWidget(EventField field) const {
    switch (field) {
      case EventField::MidiTime: return midiTime_.edit();
      case EventField::RealTime: return realTime_.edit();
      case EventField::Track: return track_.edit();
      case EventField::Channel: return channel_.edit();
      case EventField::Parm1: return parm1_.edit();
      case EventField::Parm2: return parm2_.edit();
      // A null result lets the constructor fall back to the MIDI Time field.
      default: return nullptr;
    }
  }

  // The core's checks run here, so that a refused value keeps the dialog open on its field.
  void ok() {
    store();
    // The type comes from the list's current row, not from the fields, since the last setUp may
    // not have run for it.
    fields_.type = types_->currentRow();
    FieldRefusal refused = checkEventFields(fields_, song_, edited_);
    if (QWidget* field = refused ? fieldWidget(refused.field) : nullptr) {
      refuseField(refusal_, field, QString::fromStdString(refused.message));
      return;
    }
    accept();
  }

  const Song& song_;
  EventDialogFields& fields_;
  // All three are references to the caller's objects, so those objects must outlive the dialog;
  // fields_ is written in place.
  const Event& edited_;
  QListWidget* types_ = nullptr;
  ByteField midiTime_, realTime_, track_, channel_, parm1_, parm2_;
  QLabel* trackLabel_ = nullptr;
  QLabel* channelLabel_ = nullptr;
  QLabel* parm1Label_ = nullptr;
  QLabel* parm2Label_ = nullptr;
  QLabel* refusal_ = nullptr;
  QCheckBox* textAsUtf8_ = nullptr;
  // This flag is true only for the duration of show().
  bool settingUp_ = false;
};

}  // namespace

bool runEventDialogWindow(QWidget* parent, const Song& song, EventDialogFields& fields,
                          const Event& edited) {
  EventDialog dialog(parent, song, fields, edited);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace duzidu
