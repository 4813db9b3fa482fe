// The engines behind the transport: the playback thread over the installed MIDI subsystem, and
// the external player program.
#pragma once

#include "playback/transport.h"

namespace duzidu {

// Installed at start-up by the programs that really play.
PlaybackEngine& systemPlaybackEngine();

}  // namespace duzidu
