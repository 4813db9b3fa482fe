#include "playback/synthOutput.h"

namespace duzidu {

namespace {

struct SynthState {
  std::unique_ptr<BuiltinSynth> owned;
  BuiltinSynth* synth = nullptr;
  int links = 0;
};

class SynthLink : public OutputLink {
 public:
  explicit SynthLink(std::shared_ptr<SynthState> state) : state_(std::move(state)) {
    ++state_->links;
  }
  ~SynthLink() override {
    if (--state_->links == 0) state_->synth->stopLive();
  }
  void send(const uint8_t* bytes, size_t length) override { state_->synth->send(bytes, length); }

 private:
  std::shared_ptr<SynthState> state_;
};

class SynthOutput : public HardwareOutput {
 public:
  explicit SynthOutput(std::shared_ptr<SynthState> state) : state_(std::move(state)) {}
  std::string name() const override { return builtinSynthName; }
  std::unique_ptr<OutputLink> link(const std::string&) override {
    return std::make_unique<SynthLink>(state_);
  }

 private:
  std::shared_ptr<SynthState> state_;  // shared with the links, which may outlive the output
};

}  // namespace

std::unique_ptr<HardwareOutput> makeSynthOutput(BuiltinSynth& synth) {
  auto state = std::make_shared<SynthState>();
  state->synth = &synth;
  return std::make_unique<SynthOutput>(std::move(state));
}

std::unique_ptr<HardwareOutput> makeLiveSynthOutput(const SynthSettings& settings,
                                                    std::string* absence) {
  auto state = std::make_shared<SynthState>();
  state->owned = std::make_unique<BuiltinSynth>();
  if (!state->owned->prepareLive(settings, absence)) return nullptr;
  state->synth = state->owned.get();
  return std::make_unique<SynthOutput>(std::move(state));
}

}  // namespace duzidu
