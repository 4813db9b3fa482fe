// An RtMidi client of the ALSA sequencer, made and freed through RtMidi's C functions (the
// library is loaded when first needed) and used through its virtual functions, so nothing links
// the library's own symbols.
#pragma once

#include <RtMidi.h>

#include <string>
#include <type_traits>
#include <utility>

#include "playback/midiLibraries.h"

namespace duzidu {

inline constexpr const char* rtMidiClientName = "Duzidu";

// Errors come back as results; RtMidi would print them or throw.
inline void rtMidiQuiet(RtMidiError::Type, const std::string&, void*) {}

template <class T>
class RtMidiClient {
 public:
  RtMidiClient() = default;
  RtMidiClient(RtMidiClient&& other) noexcept : wrapper_(std::exchange(other.wrapper_, nullptr)) {}
  RtMidiClient& operator=(RtMidiClient&& other) noexcept {
    std::swap(wrapper_, other.wrapper_);
    return *this;
  }
  ~RtMidiClient() {
    if (!wrapper_) return;
    if constexpr (std::is_same_v<T, RtMidiOut>)
      rtMidiLibrary()->rtmidi_out_free(wrapper_);
    else
      rtMidiLibrary()->rtmidi_in_free(wrapper_);
  }

  // `queueLimit`: arrivals an input keeps waiting for its reader.
  static RtMidiClient open(unsigned queueLimit = 100) {
    RtMidiClient client;
    const RtMidiLibrary* library = rtMidiLibrary();
    if (!library) return client;
    if constexpr (std::is_same_v<T, RtMidiOut>)
      client.wrapper_ = library->rtmidi_out_create(RTMIDI_API_LINUX_ALSA, rtMidiClientName);
    else
      client.wrapper_ = library->rtmidi_in_create(RTMIDI_API_LINUX_ALSA, rtMidiClientName, queueLimit);
    if (client.wrapper_ && (!client.wrapper_->ok || !client.wrapper_->ptr)) client = RtMidiClient();
    if (client) client->setErrorCallback(rtMidiQuiet, nullptr);
    return client;
  }

  explicit operator bool() const { return wrapper_ && wrapper_->ok && wrapper_->ptr; }
  T* operator->() const { return static_cast<T*>(wrapper_->ptr); }
  RtMidiWrapper* wrapper() const { return wrapper_; }

 private:
  RtMidiWrapper* wrapper_ = nullptr;
};

}  // namespace duzidu
