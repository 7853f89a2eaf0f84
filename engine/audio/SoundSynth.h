#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// A mono sound made in code, samples in -1..1.
struct SynthSound {
  int sampleRate = 44100;
  std::vector<float> samples;

  float Seconds() const {
    return static_cast<float>(samples.size()) / static_cast<float>(sampleRate);
  }
};

// The coin landing in the purse: a bright two-note chime rising a fourth, 0.3 s.
SynthSound SynthesiseCoin(int sampleRate);
// A catch leaving the water: noise through a closing low-pass with a second, smaller
// splash of drops behind it, 0.4 s. Seeded, so every run sounds the same.
SynthSound SynthesiseSplash(int sampleRate);

// The game's sounds by the clip names content gives its audio sources ("coin", "splash")
// and by the names of the sources that play them ("CoinSound", "CatchSound").
struct StockSound {
  std::vector<std::string> names;
  SynthSound (*make)(int sampleRate) = nullptr;
};
const std::vector<StockSound>& StockSounds();

// Interleaved signed 16-bit samples for a device with `channels` channels.
std::vector<int16_t> ToInterleavedS16(const SynthSound& sound, int channels);

}  // namespace pc
