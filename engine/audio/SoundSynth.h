#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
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

// An insect netted: three quick rising chirps, 0.3 s.
SynthSound SynthesiseInsectCatch(int sampleRate);
// A place opening: a bell arpeggio up the major chord to the octave, 0.8 s.
SynthSound SynthesiseUnlock(int sampleRate);
// An upgrade bought: a soft knock, then a bright two-chord chime, 0.6 s.
SynthSound SynthesisePurchase(int sampleRate);
// A chest opening: a low thump of the lid, then a glitter of high notes, 0.9 s.
SynthSound SynthesiseChest(int sampleRate);
// Starting to climb: two hollow wooden knocks, 0.35 s.
SynthSound SynthesiseClimb(int sampleRate);
// The boat leaving: a low horn over a wash of surf, 1.2 s.
SynthSound SynthesiseSail(int sampleRate);
// A UI button pressed: a short soft pop, 0.08 s.
SynthSound SynthesiseButton(int sampleRate);

// Every effect peaks at least this loud, and the tunes this many dB below the quietest, so
// the music sits under the effects.
constexpr float kEffectPeak = 0.6f;
constexpr float kTunePeak = 0.18f;

// The islands' looping tunes, one per island in island order (Pebble Cove, Reed Marsh,
// Butterfly Meadow, Cliff Terraces, Lighthouse Point). Each is a whole number of bars whose
// notes ring over the end into the start, so the loop joins without a seam.
constexpr int kIslandTuneCount = 5;
SynthSound SynthesiseIslandTune(int island, int sampleRate);

// An island's tune made a few notes a piece, so that making it never holds up a frame; whole,
// it is SynthesiseIslandTune's, sample for sample.
class TuneMaking {
 public:
  TuneMaking(int island, int sampleRate) : island_(island), sound_{sampleRate, {}} {}
  // Makes at least one more note of the tune, and more while the notes of this piece come
  // to fewer than `samples` samples written; true once the tune is whole.
  bool Continue(size_t samples);
  // The whole tune, once Continue has said so.
  SynthSound Take() { return std::move(sound_); }

 private:
  int island_;
  SynthSound sound_;
  size_t made_ = 0;  // notes
  bool whole_ = false;
};

// The game's sounds by the clip names content gives its audio sources ("coin", "splash")
// and by the names of the sources that play them ("CoinSound", "CatchSound"). Music is made
// when it is first played: a tune takes far longer to make than an effect.
struct StockSound {
  std::vector<std::string> names;
  SynthSound (*make)(int sampleRate) = nullptr;
  bool music = false;
  // The island whose tune it is, made in pieces (TuneMaking); -1: `make` makes it in one.
  int tune = -1;
};
const std::vector<StockSound>& StockSounds();

// Interleaved signed 16-bit samples for a device with `channels` channels.
std::vector<int16_t> ToInterleavedS16(const SynthSound& sound, int channels);

}  // namespace pc
