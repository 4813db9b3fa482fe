/*
 * Reads and writes the profile settings for the editor and its document, and starts and stops the
 * MIDI output. startMidiOutput installs the system engine before starting the ports chosen by
 * MidiApi and FirstPort. restartMidiOutput is a stop followed by a start.
 */
#include "app/settings.h"

#include "app/metronomeSettings.h"
#include "app/transport.h"
#include "document/undoHistory.h"
#include "platform/profile.h"
#include "platform/viewHooks.h"
#include "playback/player.h"
#include "playback/systemOutputs.h"

namespace duzidu {

bool loadSettings(Document& doc, EditSettings& edit) {
  Player& player = doc.player();
  player.external.tempFile.initTempFilePath();
  player.external.loadSettings(player.useExtPlayer);
  loadEditSettings(edit);
  doc.history.settings = loadUndoSettings();
  Profile& store = profile();
  store.read(profileAppEditor, "MidiApi", player.midiApiSetting);
  store.read(profileAppEditor, "FirstPort", player.firstPortSetting);
  loadTransportSettings(player);
  int follow = 0;
  // Any nonzero Follow counts as on; a missing key keeps the document's value.
  if (readProfileInt(profileAppEditor, "Follow", follow)) doc.follow = follow != 0;
  loadMetronomeSettings(player.metronome);
  return true;
}

void saveSettings(Document& doc, const EditSettings& edit) {
  Player& player = doc.player();
  // FirstPort and the metronome are stored when they are chosen, not here.
  player.external.saveSettings(player.useExtPlayer);
  player.external.tempFile.removeTempFile();
  saveEditSettings(edit);
  saveUndoSettings(doc.history.settings);
  writeProfileInt(profileAppEditor, "Follow", doc.follow ? 1 : 0);
}

void startMidiOutput(Player& player) {
  player.setEngine(&player.systemEngine());
  player.startOutput(systemOutputs(chooseMidiApi(player.midiApiSetting), player.firstPortSetting));
}

void stopMidiOutput(Player& player) { player.stopOutput(); }

void restartMidiOutput(Player& player) {
  // Stopping first lets systemOutputs find the ports afresh, for example after the MIDI server
  // restarted.
  stopMidiOutput(player);
  startMidiOutput(player);
}

}  // namespace duzidu
