// An ALSA sequencer client with one writable port that records every message it receives with
// the wall time of arrival, as JackReceiver does for JACK.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/jackReceiver.h"

typedef struct _snd_seq snd_seq_t;

namespace duzidu::test {

class AlsaReceiver {
 public:
  AlsaReceiver() = default;
  ~AlsaReceiver();
  AlsaReceiver(const AlsaReceiver&) = delete;
  AlsaReceiver& operator=(const AlsaReceiver&) = delete;

  // Opens client `clientName` with port "midi_in"; false when there is no sequencer.
  bool open(const std::string& clientName);
  void close();

  std::vector<ReceivedMessage> messages() const;
  size_t count() const;

 private:
  void run();

  snd_seq_t* seq_ = nullptr;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<ReceivedMessage> received_;
};

}  // namespace duzidu::test
