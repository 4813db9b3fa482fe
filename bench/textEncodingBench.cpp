// The song's text encoding: detection over a karaoke song's lyrics at load, and decoding one
// list row's text as a repaint does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "model/song.h"
#include "model/textEncoding.h"

namespace duzidu::bench {

namespace {

// `count` lyrics of one to four kana each, in Shift-JIS, as a karaoke file holds them.
void karaokeSong(Song& song, uint32_t count) {
  static const char* const kana[] = {"さ", "く", "ら", "や", "よ", "い", "の", "そ", "ら", "は",
                                     "み", "わ", "た", "す", "か", "ぎ", "り", "に", "お", "ず"};
  clearSong(song);
  uint32_t seed = 1;
  for (uint32_t i = 0; i < count; ++i) {
    std::string syllables;
    seed = seed * 1103515245u + 12345u;
    for (uint32_t k = 0; k <= (seed >> 16) % 4; ++k) syllables += kana[(seed >> 8 ^ k * 7) % 20];
    std::string bytes = encodeText(syllables, "Shift-JIS").bytes;
    appendEvent(song, makeEvent(i * 10, 0, statusMeta, 0x05, bytes.data(), uint32_t(bytes.size())));
  }
}

void detectKaraoke(benchmark::State& state) {
  Song song;
  karaokeSong(song, static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) {
    EncodingDetection found = detectSongEncoding(song);
    benchmark::DoNotOptimize(found.name.data());
  }
  state.counters["texts/s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

// One row's lyric decoded: UTF-8 is checked in place, another encoding goes through iconv.
void decodeRow(benchmark::State& state) {
  const char* encoding = state.range(0) ? "Shift-JIS" : "UTF-8";
  std::string bytes = encodeText("さくら さくら やよいの空は", encoding).bytes;
  for (auto _ : state) {
    std::string shown = decodeText(bytes, encoding, TextLines::Lyric);
    benchmark::DoNotOptimize(shown.data());
  }
  state.SetLabel(encoding);
}

}  // namespace

BENCHMARK(detectKaraoke)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace duzidu::bench
