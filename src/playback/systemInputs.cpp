/*
 * Lists the machine's MIDI sources for JACK or the ALSA sequencer, orders them and builds inputs
 * over them. orderedNames queries the system afresh and applies orderInputNames, and systemInputs,
 * systemInputNames and chooseInput all go through it, so their numbering agrees as long as the
 * system's list has not changed. APIs other than these two give no names, hence no inputs.
 */
#include "playback/systemInputs.h"

#include <algorithm>

#include "playback/alsaMidiIn.h"
#include "playback/jackMidiIn.h"

namespace duzidu {

std::vector<size_t> orderInputNames(const std::vector<std::string>& names,
                                    const std::string& inputPort) {
  // A name matching inputPort ranks first even if it is a Midi Through port. Example: names {"Midi
  // Through:0", "Keys", "Pads"} with inputPort "Pads" rank 2, 1, 0 and the order becomes {2, 1,
  // 0}.
  auto rank = [&](size_t i) {
    const std::string& name = names[i];
    if (!inputPort.empty() && name.find(inputPort) != std::string::npos) return 0;
    if (name.rfind("Midi Through:", 0) == 0) return 2;  // plays nothing of its own
    return 1;
  };
  std::vector<size_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The stable sort keeps the system's own order among names of equal rank.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return rank(a) < rank(b); });
  return order;
}

namespace {

std::vector<std::string> sourceNames(MidiApi api) {
  if (api == MidiApi::Jack) return jackMidiSources();
  if (api == MidiApi::AlsaSequencer) return alsaMidiSources();
  return {};
}

std::unique_ptr<MidiIn> makeInput(MidiApi api, std::string source) {
  if (api == MidiApi::Jack) return std::make_unique<JackMidiIn>(std::move(source));
  // Every API but JACK gets an ALSA input; only names from sourceNames reach here, so other APIs
  // never do.
  return makeAlsaMidiIn(std::move(source));
}

std::vector<std::string> orderedNames(MidiApi api, const std::string& inputPort) {
  std::vector<std::string> names = sourceNames(api);
  std::vector<std::string> ordered;
  for (size_t i : orderInputNames(names, inputPort)) ordered.push_back(names[i]);
  return ordered;
}

}  // namespace

std::vector<std::unique_ptr<MidiIn>> systemInputs(MidiApi api) {
  std::vector<std::unique_ptr<MidiIn>> inputs;
  for (std::string& name : orderedNames(api, "")) inputs.push_back(makeInput(api, std::move(name)));
  return inputs;
}

std::vector<std::string> systemInputNames(MidiApi api) { return orderedNames(api, ""); }

std::unique_ptr<MidiIn> chooseInput(MidiApi api, const std::string& inputPort, int onlyPort) {
  // With a port number the preference is dropped so that the number counts in systemInputNames's
  // order; a zero or negative number uses the preferred name instead.
  std::vector<std::string> names = orderedNames(api, onlyPort > 0 ? std::string() : inputPort);
  if (onlyPort > 0) {
    // A number past the last source gives null rather than an input.
    if (static_cast<size_t>(onlyPort) > names.size()) return nullptr;
    return makeInput(api, names[static_cast<size_t>(onlyPort) - 1]);
  }
  if (names.empty()) return nullptr;
  return makeInput(api, names.front());
}

}  // namespace duzidu
