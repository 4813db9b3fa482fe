#include "app/settings.h"

#include <memory>

#include "document/undoClipboard.h"
#include "platform/profile.h"
#include "platform/viewHooks.h"
#include "playback/externalPlayer.h"
#include "playback/midiOutput.h"
#include "playback/playbackEngines.h"
#include "playback/systemRtmidi.h"
#include "playback/tempFile.h"
#include "playback/transport.h"

namespace duzidu {

std::string midiApiSetting;
std::string firstPortSetting;

namespace {

std::unique_ptr<Rtmidi> systemMidi;

}  // namespace

bool loadSettings(Document& doc, EditSettings& edit) {
  initTempFilePath();
  loadExternalPlayerSettings();
  loadEditSettings(edit);
  loadUndoSettings();
  Profile& store = profile();
  store.read(profileAppEditor, "MidiApi", midiApiSetting);
  store.read(profileAppEditor, "FirstPort", firstPortSetting);
  int follow = 0;
  if (readProfileInt(profileAppEditor, "Follow", follow)) doc.hooks().setFollowChecked(follow != 0);
  return true;
}

void saveSettings(Document& doc, const EditSettings& edit) {
  saveExternalPlayerSettings();
  removeTempFile();
  saveEditSettings(edit);
  saveUndoSettings();
  writeProfileInt(profileAppEditor, "Follow", doc.hooks().followChecked() ? 1 : 0);
}

void startMidiOutput() {
  setPlaybackEngine(&systemPlaybackEngine());
  systemMidi = makeSystemRtmidi(chooseMidiApi(midiApiSetting), firstPortSetting);
  setRtmidi(systemMidi.get());
  rtmidiReady = initMidiOutput() == rtmidiOk && portCount > 0;
}

void stopMidiOutput() {
  stopPlayback();
  waitForPlaybackThread();
  if (rtmidiReady) shutdownMidiOutput();
  rtmidiReady = false;
  setRtmidi(nullptr);
  systemMidi.reset();
}

void restartMidiOutput() {
  stopMidiOutput();
  startMidiOutput();
}

}  // namespace duzidu
