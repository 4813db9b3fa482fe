#include "app/settings.h"

#include "document/undoHistory.h"
#include "platform/profile.h"
#include "platform/viewHooks.h"
#include "playback/player.h"
#include "playback/systemOutputs.h"

namespace duzidu {

std::string textEncodingSetting;

bool loadSettings(Document& doc, EditSettings& edit) {
  Player& player = programPlayer();
  player.external.tempFile.initTempFilePath();
  player.external.loadSettings(player.useExtPlayer);
  loadEditSettings(edit);
  doc.history.settings = loadUndoSettings();
  Profile& store = profile();
  store.read(profileAppEditor, "MidiApi", player.midiApiSetting);
  store.read(profileAppEditor, "FirstPort", player.firstPortSetting);
  store.read(profileAppEditor, "TextEncoding", textEncodingSetting);
  int follow = 0;
  if (readProfileInt(profileAppEditor, "Follow", follow)) doc.follow = follow != 0;
  return true;
}

void saveSettings(Document& doc, const EditSettings& edit) {
  Player& player = programPlayer();
  player.external.saveSettings(player.useExtPlayer);
  player.external.tempFile.removeTempFile();
  saveEditSettings(edit);
  saveUndoSettings(doc.history.settings);
  writeProfileInt(profileAppEditor, "Follow", doc.follow ? 1 : 0);
}

void startMidiOutput() {
  Player& player = programPlayer();
  player.setEngine(&player.systemEngine());
  player.startOutput(systemOutputs(chooseMidiApi(player.midiApiSetting), player.firstPortSetting));
}

void stopMidiOutput() { programPlayer().stopOutput(); }

void restartMidiOutput() {
  stopMidiOutput();
  startMidiOutput();
}

}  // namespace duzidu
