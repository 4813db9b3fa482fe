// Playing into the window from a MIDI keyboard, simulated: step entry with its strip and keys,
// the Record button and item, and the choice of the input.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/keyboardInput.h"
#include "app/recordCommand.h"
#include "document/appState.h"
#include "document/editBracket.h"
#include "platform/profile.h"
#include "playback/player.h"
#include "support/byteBuilder.h"
#include "ui/controlLinePanel.h"
#include "ui/midiInputDialog.h"
#include "ui/recordControls.h"
#include "ui/stepEntryStrip.h"
#include "uiFixture.h"
#include "uiTestSupport.h"

namespace duzidu::test {
namespace {

// A keyboard on the input: what the test plays arrives as from the input's thread, stamped now.
class SimulatedKeyboard : public MidiIn {
 public:
  explicit SimulatedKeyboard(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }
  bool open(const std::string&, MidiReceiver receiver) override {
    receiver_ = std::move(receiver);
    return true;
  }
  void close() override { receiver_ = nullptr; }
  void play(std::vector<uint8_t> bytes) {
    if (receiver_) receiver_({std::chrono::steady_clock::now(), bytes.data(), bytes.size()});
  }

 private:
  std::string name_;
  MidiReceiver receiver_;
};

class RecordingWindowTest : public UiFixture {
 protected:
  // Opens a simulated keyboard as the program's input and tells the window.
  SimulatedKeyboard* openKeyboard(const std::string& name = "keyboard A:out") {
    auto keyboard = std::make_unique<SimulatedKeyboard>(name);
    SimulatedKeyboard* raw = keyboard.get();
    EXPECT_TRUE(app->input().open(std::move(keyboard), nullptr));
    window().documentChanged(changeEnabled);
    return raw;
  }
  // The events on the track from the tick on, as "tick status data...".
  std::vector<std::string> eventsFrom(int track, uint32_t tick) {
    std::vector<std::string> out;
    for (const std::string& e : describeEvents(doc().song)) {
      unsigned t = 0, at = 0;
      if (std::sscanf(e.c_str(), "%u %u", &t, &at) == 2 && int(t) == track && at >= tick)
        out.push_back(e.substr(e.find(' ') + 1));
    }
    return out;
  }
  bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 3000); }
};

TEST_F(RecordingWindowTest, StepEntryFromTheKeyboardWithItsKeysAndStrip) {
  start(writeDemoSong());
  SimulatedKeyboard* keyboard = openKeyboard();
  Player& player = doc().player();
  player.setEngine(nullptr);
  player.rtmidiReady = true;
  StepEntryStrip* strip = window().stepEntryStrip();
  EXPECT_FALSE(strip->isVisible());
  trigger(cmdStepEntry);
  EXPECT_TRUE(window().action(cmdStepEntry)->isChecked());
  EXPECT_TRUE(strip->isVisible());
  EXPECT_TRUE(child<QAction>(strip, "value8")->isChecked());

  // Past the demo song's end, on track 1 (channel 1 there).
  const uint32_t start = 40 * 4 * 96;
  doc().currentTrack = 1;
  goToTick(doc(), start);
  const uint8_t channel = trackChannel(doc(), 1);
  const uint8_t on = 0x90 | channel, off = 0x80 | channel;
  auto key = [](uint8_t status, int pitch, int velocity) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X", status, pitch, velocity);
    return std::string(text);
  };
  // A chord, then three single notes, each inserted once its 50 ms have passed. The keyboard
  // plays on channel 16: the notes take the track's.
  keyboard->play({0x9F, 60, 100});
  keyboard->play({0x9F, 64, 90});
  keyboard->play({0x8F, 60, 0});
  keyboard->play({0x9F, 67, 80});
  ASSERT_TRUE(waitFor([&] { return doc().currentTick == start + 48; }));
  for (int pitch : {62, 65, 69}) {
    const uint32_t at = doc().currentTick;
    keyboard->play({0x9F, uint8_t(pitch), 70});
    ASSERT_TRUE(waitFor([&] { return doc().currentTick == at + 48; })) << pitch;
  }
  auto at = [&](uint32_t tick, const std::string& message) {
    return std::to_string(start + tick) + " " + message.substr(0, 2) + " 00" + message.substr(2);
  };
  EXPECT_EQ(eventsFrom(1, start),
            (std::vector<std::string>{
                at(0, key(on, 60, 100)), at(0, key(on, 64, 90)), at(0, key(on, 67, 80)),
                at(48, key(off, 60, 64)), at(48, key(off, 64, 64)), at(48, key(off, 67, 64)),
                at(48, key(on, 62, 70)), at(96, key(off, 62, 64)), at(96, key(on, 65, 70)),
                at(144, key(off, 65, 64)), at(144, key(on, 69, 70)), at(192, key(off, 69, 64))}));

  // In step mode 3 picks 1/4 and Space rests (it does not play); Backspace takes back the rest,
  // then the last note.
  QWidget* focus = QApplication::focusWidget();
  ASSERT_TRUE(focus);
  QTest::keyClick(focus, Qt::Key_3);
  EXPECT_TRUE(child<QAction>(strip, "value4")->isChecked());
  QTest::keyClick(focus, Qt::Key_Space);
  EXPECT_FALSE(player.playing);
  EXPECT_EQ(doc().currentTick, start + 192 + 96);
  QTest::keyClick(focus, Qt::Key_Backspace);
  EXPECT_EQ(doc().currentTick, start + 192);
  QTest::keyClick(focus, Qt::Key_Backspace);
  EXPECT_EQ(doc().currentTick, start + 144);
  EXPECT_EQ(eventsFrom(1, start).size(), 10u);
  EXPECT_EQ(eventsFrom(1, start).back(), at(144, key(off, 65, 64)));

  // Out of step mode the keys are theirs again: Space plays, and a note played enters nothing.
  trigger(cmdStepEntry);
  EXPECT_FALSE(strip->isVisible());
  keyboard->play({0x9F, 72, 100});
  QTest::qWait(100);
  EXPECT_EQ(eventsFrom(1, start).size(), 10u);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_TRUE(player.playing);
  player.stop();
}

TEST_F(RecordingWindowTest, StepEntryStartsWithTheValueAndVelocityChosenLast) {
  start();
  StepEntryStrip* strip = window().stepEntryStrip();
  child<QAction>(strip, "value16")->trigger();
  child<QAction>(strip, "triplet")->trigger();
  child<QComboBox>(strip, "velocityMode")->setCurrentIndex(1);
  child<QSpinBox>(strip, "velocity")->setValue(90);
  ASSERT_TRUE(closeMainWindow());
  stopProgram();

  start();
  strip = window().stepEntryStrip();
  EXPECT_EQ(strip->entry().length, (StepLength{16, StepLength::Triplet}));
  EXPECT_TRUE(strip->entry().fixedVelocity);
  EXPECT_EQ(strip->entry().velocity, 90);
  EXPECT_TRUE(child<QAction>(strip, "value16")->isChecked());
  EXPECT_TRUE(child<QAction>(strip, "triplet")->isChecked());
  EXPECT_EQ(child<QComboBox>(strip, "velocityMode")->currentIndex(), 1);
  auto* velocity = child<QSpinBox>(strip, "velocity");
  EXPECT_EQ(velocity->value(), 90);
  EXPECT_TRUE(velocity->isEnabled());
}

TEST_F(RecordingWindowTest, RecordIsEnabledWithAnInputAndATakeEndsWithStop) {
  start(writeDemoSong());
  Player& player = doc().player();
  player.setEngine(nullptr);
  player.rtmidiReady = true;
  QPushButton* record = window().recordControls()->button();
  EXPECT_FALSE(record->isEnabled());  // no input
  EXPECT_FALSE(window().action(cmdRecord)->isEnabled());
  EXPECT_EQ(window().action(cmdRecord)->shortcut(), QKeySequence("Ctrl+R"));

  SimulatedKeyboard* keyboard = openKeyboard();
  EXPECT_TRUE(record->isEnabled());
  EXPECT_TRUE(window().action(cmdRecord)->isEnabled());
  // Not while the song is held by an edit.
  ASSERT_TRUE(acquireSong(doc()));
  window().documentChanged(changeEnabled);
  EXPECT_FALSE(record->isEnabled());
  releaseSong(doc());
  window().documentChanged(changeEnabled);
  EXPECT_TRUE(record->isEnabled());

  doc().currentTrack = 2;
  const uint32_t eventsBefore = doc().song.eventCount;
  trigger(cmdRecord);
  EXPECT_TRUE(record->isChecked());
  EXPECT_EQ(record->text(), "Recording");
  EXPECT_TRUE(window().action(cmdRecord)->isChecked());
  EXPECT_TRUE(player.playing);
  keyboard->play({0x90, 61, 100});
  keyboard->play({0x80, 61, 0});
  // Space ends the take: one edit, onto the current track, on its channel.
  trigger(cmdPlayStop);
  EXPECT_FALSE(record->isChecked());
  EXPECT_EQ(record->text(), "Record");
  EXPECT_FALSE(player.playing);
  EXPECT_EQ(doc().song.eventCount, eventsBefore + 2);
  const uint8_t channel = trackChannel(doc(), 2);
  int found = 0;
  for (const Event* e = doc().song.firstEvent; e; e = e->next())
    if (e->track == 2 && (e->status == (0x90 | channel) || e->status == (0x80 | channel)) &&
        e->data()[0] == 61)
      ++found;
  EXPECT_EQ(found, 2);

  // The Control Line's Stop ends a take too.
  trigger(cmdRecord);
  ASSERT_TRUE(window().recordControls()->recording());
  keyboard->play({0x90, 62, 100});
  child<QPushButton>(window().controlLine(), "stop")->click();
  EXPECT_FALSE(window().recordControls()->recording());
  EXPECT_EQ(doc().song.eventCount, eventsBefore + 4);  // the held note ends at the stop
}

TEST_F(RecordingWindowTest, TheInputDialogListsTheInputsAndStoresTheChoice) {
  start();
  openKeyboard("keyboard A:out");
  KeyboardInput& input = app->input();
  const std::vector<std::string> names = {"keyboard A:out", "pads B:out", "Midi Through:0"};

  MidiInputDialog dialog(input, names, &window());
  auto* list = child<QListWidget>(&dialog, "ports");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);  // the one in use
  auto* thru = child<QCheckBox>(&dialog, "thruToTrackChannel");
  auto* mode = child<QComboBox>(&dialog, "recordingMode");
  ASSERT_TRUE(thru && mode);
  EXPECT_TRUE(thru->isChecked());
  EXPECT_EQ(mode->currentText(), "Merge");
  list->setCurrentRow(1);
  EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
  thru->setChecked(false);
  mode->setCurrentIndex(1);
  clickButton(&dialog, "Ok");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(dialog.portChanged());
  EXPECT_EQ(input.settings.port, "pads B:out");
  EXPECT_FALSE(input.input.thru.rewrite());
  std::string stored;
  EXPECT_TRUE(profile().read(profileAppEditor, "InputPort", stored));
  EXPECT_EQ(stored, "pads B:out");
  EXPECT_TRUE(profile().read(profileAppEditor, "ThruToTrackChannel", stored));
  EXPECT_EQ(stored, "0");
  EXPECT_TRUE(profile().read(profileAppEditor, "RecordMode", stored));
  EXPECT_EQ(stored, "1");
  EXPECT_EQ(recordOptions(doc(), input.settings).channel, -1);  // as played, without rewrite

  // The stored input has gone: shown missing and still ticked, not replaced.
  MidiInputDialog again(input, {"keyboard A:out"}, &window());
  list = child<QListWidget>(&again, "ports");
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1)->text(), "pads B:out (missing)");
  EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(child<QComboBox>(&again, "recordingMode")->currentIndex(), 1);
}

}  // namespace
}  // namespace duzidu::test
