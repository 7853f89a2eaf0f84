#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <string_view>

namespace pc {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kCoinSeconds = 0.3f;
constexpr float kSplashSeconds = 0.4f;
// Every sound ends with this fade so a cut-off tail never clicks.
constexpr float kTailFadeSeconds = 0.01f;

std::vector<float> Silence(int sampleRate, float seconds) {
  return std::vector<float>(
      static_cast<size_t>(std::lround(seconds * static_cast<float>(sampleRate))), 0.0f);
}

void FadeTailAndNormalise(std::vector<float>& samples, int sampleRate, float peak) {
  // The fade is about 441 samples at 44100 Hz, capped at the buffer length so that the backward
  // index below cannot pass the start.
  const size_t fade = std::min(
      samples.size(), static_cast<size_t>(kTailFadeSeconds * static_cast<float>(sampleRate)));
  for (size_t i = 0; i < fade; ++i) {
    // Counts back from the end: the last sample is multiplied by 0, the one before it by 1/fade,
    // and so on up to nearly 1.
    samples[samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
  }
  float loudest = 0.0f;
  for (float s : samples) loudest = std::max(loudest, std::abs(s));
  // An empty or silent buffer has no peak, and scaling it would divide by zero.
  if (loudest <= 0.0f) return;
  for (float& s : samples) s *= peak / loudest;
}

// One struck bell-like note: a sine with a quieter octave, a 3 ms attack and an
// exponential ring-out.
void AddNote(std::vector<float>& out, int sampleRate, float start, float frequency, float decay) {
  const float rate = static_cast<float>(sampleRate);
  const size_t first = static_cast<size_t>(start * rate);
  constexpr float kAttack = 0.003f;
  for (size_t i = first; i < out.size(); ++i) {
    const float t = static_cast<float>(i - first) / rate;
    // The envelope is 0 at t = 0, so a note enters without a jump; `decay` is the time in which
    // the ring-out falls to about 37%.
    const float envelope = std::min(1.0f, t / kAttack) * std::exp(-t / decay);
    const float tone = std::sin(kTwoPi * frequency * t) +
                       0.35f * std::sin(kTwoPi * 2.0f * frequency * t) +
                       0.12f * std::sin(kTwoPi * 3.0f * frequency * t);
    out[i] += envelope * tone;
  }
}

// A small xorshift: the same noise on every machine, unlike std's distributions.
class Noise {
 public:
  float Next() {
    // Xorshift never leaves zero, so the seed must not be zero.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }

 private:
  uint32_t state_ = 0x5eedu;
};

// A burst of noise through a one-pole low-pass whose cutoff falls from `fromHz` to `toHz`.
void AddBurst(std::vector<float>& out, int sampleRate, Noise& noise, float start, float length,
              float fromHz, float toHz, float gain) {
  const float rate = static_cast<float>(sampleRate);
  const size_t first = static_cast<size_t>(start * rate);
  const size_t count = static_cast<size_t>(length * rate);
  float low = 0.0f;
  for (size_t n = 0; n < count && first + n < out.size(); ++n) {
    const float u = static_cast<float>(n) / static_cast<float>(count);
    // The cutoff falls by equal ratios, not equal steps: halfway from 5000 to 500 Hz it is about
    // 1581 Hz. Both ends must be above zero.
    const float cutoff = fromHz * std::pow(toHz / fromHz, u);
    const float alpha = 1.0f - std::exp(-kTwoPi * cutoff / rate);
    low += alpha * (noise.Next() - low);
    const float t = static_cast<float>(n) / rate;
    const float envelope = std::min(1.0f, t / 0.004f) * std::exp(-t / (length * 0.3f));
    out[first + n] += gain * envelope * low;
  }
}

// A sine whose pitch slides from `fromHz` to `toHz` under a rounded envelope: a chirp.
void AddChirp(std::vector<float>& out, int sampleRate, float start, float length, float fromHz,
              float toHz, float gain) {
  const float rate = static_cast<float>(sampleRate);
  const size_t first = static_cast<size_t>(start * rate);
  const size_t count = static_cast<size_t>(length * rate);
  float phase = 0.0f;
  for (size_t n = 0; n < count && first + n < out.size(); ++n) {
    const float u = static_cast<float>(n) / static_cast<float>(count);
    phase += kTwoPi * (fromHz + (toHz - fromHz) * u) / rate;
    out[first + n] += gain * std::sin(std::numbers::pi_v<float> * u) * std::sin(phase);
  }
}

// A struck hollow body: a sine that drops from `fromHz` to `toHz` as it dies away.
void AddThump(std::vector<float>& out, int sampleRate, float start, float fromHz, float toHz,
              float decay, float gain) {
  const float rate = static_cast<float>(sampleRate);
  const size_t first = static_cast<size_t>(start * rate);
  float phase = 0.0f;
  for (size_t i = first; i < out.size(); ++i) {
    const float t = static_cast<float>(i - first) / rate;
    const float envelope = std::min(1.0f, t / 0.002f) * std::exp(-t / decay);
    if (t > 0.002f && envelope < 1e-4f) break;
    phase += kTwoPi * (toHz + (fromHz - toHz) * std::exp(-t / 0.02f)) / rate;
    out[i] += gain * envelope * std::sin(phase);
  }
}

// A held tone with a few harmonics that swells in over `attack` and fades over `release`.
void AddHorn(std::vector<float>& out, int sampleRate, float start, float hold, float frequency,
             float attack, float release, float gain) {
  const float rate = static_cast<float>(sampleRate);
  const size_t first = static_cast<size_t>(start * rate);
  constexpr std::array<float, 5> kHarmonics{1.0f, 0.6f, 0.4f, 0.25f, 0.12f};
  for (size_t i = first; i < out.size(); ++i) {
    const float t = static_cast<float>(i - first) / rate;
    if (t > hold + release) break;
    float envelope = std::min(1.0f, t / attack);
    if (t > hold) envelope *= 1.0f - (t - hold) / release;
    float tone = 0.0f;
    for (size_t k = 0; k < kHarmonics.size(); ++k) {
      tone += kHarmonics[k] * std::sin(kTwoPi * frequency * static_cast<float>(k + 1) * t);
    }
    out[i] += gain * envelope * tone;
  }
}

// --- the islands' tunes

// How an instrument of a tune sounds: its harmonics' strengths and its envelope.
struct Voice {
  std::array<float, 5> harmonics;
  float attack = 0.005f;  // seconds to full strength
  float decay = 0.0f;     // time constant of the fall after the attack; 0 holds
  float release = 0.05f;  // seconds from the note's end to silence
  float drop = 0.0f;      // starts this much above its pitch and falls to it at once (drums)
};

constexpr Voice kMarimba{{1.0f, 0.0f, 0.0f, 0.15f, 0.0f}, 0.003f, 0.28f, 0.06f};
constexpr Voice kStrum{{1.0f, 0.3f, 0.1f, 0.0f, 0.0f}, 0.004f, 0.12f, 0.04f};
constexpr Voice kBass{{1.0f, 0.3f, 0.08f, 0.0f, 0.0f}, 0.008f, 0.7f, 0.08f};
constexpr Voice kPad{{1.0f, 0.25f, 0.08f, 0.0f, 0.0f}, 0.5f, 0.0f, 0.6f};
constexpr Voice kFlute{{1.0f, 0.15f, 0.06f, 0.0f, 0.0f}, 0.07f, 3.0f, 0.18f};
constexpr Voice kDrop{{1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 0.002f, 0.07f, 0.03f};
constexpr Voice kPluck{{1.0f, 0.45f, 0.2f, 0.08f, 0.0f}, 0.002f, 0.16f, 0.05f};
constexpr Voice kBrass{{1.0f, 0.55f, 0.35f, 0.22f, 0.12f}, 0.035f, 1.2f, 0.1f};
constexpr Voice kDrum{{1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 0.002f, 0.14f, 0.05f, 1.5f};
constexpr Voice kBell{{1.0f, 0.3f, 0.1f, 0.0f, 0.0f}, 0.003f, 0.4f, 0.1f};

using Scale = std::array<int, 7>;
constexpr Scale kMajor{0, 2, 4, 5, 7, 9, 11};
constexpr Scale kMinor{0, 2, 3, 5, 7, 8, 10};

// One line of a tune in eighth notes, separated by spaces ("|" between bars is ignored): a
// scale degree 1 to 7, each ' after it an octave up and each , an octave down; "-" holds the
// note before; "." rests. A line one bar long repeats every bar.
struct Line {
  const Voice* voice;
  int octave;  // above the tune's tonic
  float gain;
  std::string_view notes;
};

struct TuneSpec {
  float bpm;
  int beatsPerBar;
  int tonic;  // MIDI note
  Scale scale;
  std::vector<int> chords;  // the degree each bar's chord is built on
  // Every bar: "R" the chord's root, "F" its fifth, "O" its octave, "-" holds, "." rests.
  std::string_view bass;
  float bassGain;
  float padGain;  // the chord held through each bar; 0 for none
  // Every bar: "X" strikes the chord, "." does not.
  std::string_view strums;
  float strumGain;
  std::vector<Line> lines;
};

constexpr int kLowestBass = 40;  // E2

double MidiToHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// The note `degree` (0 based, may pass 7) steps up the scale from `base`.
int DegreeNote(const Scale& scale, int base, int degree) {
  const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
  return base + scale[static_cast<size_t>(degree - octave * 7)] + 12 * octave;
}

// Adds one note to a loop of samples. What rings past the loop's end goes on at its start, so
// the loop played again and again sounds as if it never ended.
void AddLoopNote(std::vector<float>& loop, int sampleRate, double start, double hold, int midi,
                 const Voice& voice, float gain) {
  const size_t size = loop.size();
  if (size == 0) return;
  const double rate = sampleRate;
  const auto count = std::min(size, static_cast<size_t>((hold + voice.release) * rate));
  size_t at = static_cast<size_t>(std::llround(start * rate)) % size;
  const double hz = MidiToHz(midi);
  // A rotating phasor gives every harmonic for two multiplications a sample; the drum's
  // falling pitch needs a phase of its own.
  const double step = 2.0 * std::numbers::pi * hz / rate;
  const std::complex<double> turn(std::cos(step), std::sin(step));
  std::complex<double> phasor(1.0, 0.0);
  // Written out: the library's product checks for infinities on every call, and a build for
  // size calls it out of line, which made this loop most of the time a tune takes to make.
  auto times = [](std::complex<double> a, std::complex<double> b) {
    return std::complex<double>(a.real() * b.real() - a.imag() * b.imag(),
                                a.real() * b.imag() + a.imag() * b.real());
  };
  double phase = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    double envelope = voice.attack > 0.0f ? std::min(1.0, t / voice.attack) : 1.0;
    if (voice.decay > 0.0f && t > voice.attack)
      envelope *= std::exp(-(t - voice.attack) / voice.decay);
    if (t > hold) envelope *= std::max(0.0, 1.0 - (t - hold) / voice.release);
    if (t > voice.attack && envelope < 1e-5) break;
    double tone = 0.0;
    if (voice.drop > 0.0f) {
      phase += step * (1.0 + voice.drop * std::exp(-t / 0.03));
      tone = std::sin(phase);
    } else {
      std::complex<double> harmonic = phasor;
      for (float strength : voice.harmonics) {
        tone += strength * harmonic.imag();
        harmonic = times(harmonic, phasor);
      }
      phasor = times(phasor, turn);
      if ((i & 1023u) == 0) phasor /= std::abs(phasor);
    }
    loop[at] += static_cast<float>(gain * envelope * tone);
    if (++at == size) at = 0;
  }
}

// Lets through the notes of one piece of a tune: the tune's notes are gone through in the
// same order every piece (the order matters to the last bit of a float), and those before
// the piece's first or after its budget is spent are passed over.
struct NoteGate {
  size_t first = 0;   // notes made by the pieces before
  size_t budget = 0;  // samples the notes of this piece may write, at least one note
  size_t seen = 0;
  size_t spent = 0;
  size_t added = 0;
  bool more = false;  // a note was left for the next piece

  void Add(std::vector<float>& loop, int sampleRate, double start, double hold, int midi,
           const Voice& voice, float gain) {
    if (seen++ < first) return;
    if (spent > 0 && spent >= budget) {
      more = true;
      return;
    }
    AddLoopNote(loop, sampleRate, start, hold, midi, voice, gain);
    ++added;
    spent += 1 + static_cast<size_t>((hold + voice.release) * sampleRate);
  }
};

std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '|')) ++at;
    const size_t end = text.find_first_of(" |", at);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    if (stop > at) tokens.push_back(text.substr(at, stop - at));
    at = stop;
  }
  return tokens;
}

void AddLine(NoteGate& gate, std::vector<float>& loop, int sampleRate, const TuneSpec& tune,
             const Line& line, int steps, double stepSeconds) {
  const std::vector<std::string_view> tokens = Tokens(line.notes);
  const int stepsPerBar = tune.beatsPerBar * 2;
  const bool repeats = static_cast<int>(tokens.size()) == stepsPerBar;
  assert(repeats || static_cast<int>(tokens.size()) == steps);
  auto token = [&](int step) {
    return tokens[static_cast<size_t>(step % static_cast<int>(tokens.size()))];
  };
  for (int step = 0; step < steps; ++step) {
    const std::string_view note = token(step);
    if (note[0] < '1' || note[0] > '7') continue;
    int octave = line.octave;
    for (char mark : note.substr(1)) octave += mark == '\'' ? 1 : mark == ',' ? -1 : 0;
    int held = 1;
    while (step + held < steps && !repeats && token(step + held) == "-") ++held;
    while (repeats && step + held < steps && (step + held) % stepsPerBar != 0 &&
           token(step + held) == "-") {
      ++held;
    }
    const int midi = DegreeNote(tune.scale, tune.tonic + 12 * octave, note[0] - '1');
    gate.Add(loop, sampleRate, step * stepSeconds, held * stepSeconds, midi, *line.voice,
             line.gain);
  }
}

// Adds the tune's notes that the gate lets through to `sound`; true once the last is in, and
// then the tune is brought to its loudness.
bool AddTune(NoteGate& gate, const TuneSpec& tune, SynthSound& sound) {
  const int sampleRate = sound.sampleRate;
  const int bars = static_cast<int>(tune.chords.size());
  const int stepsPerBar = tune.beatsPerBar * 2;
  const int steps = bars * stepsPerBar;
  const double stepSeconds = 30.0 / tune.bpm;
  const auto size = static_cast<size_t>(std::llround(steps * stepSeconds * sampleRate));
  if (sound.samples.empty()) sound.samples.assign(size, 0.0f);
  const std::vector<std::string_view> bass = Tokens(tune.bass);
  const std::vector<std::string_view> strums = Tokens(tune.strums);
  for (int bar = 0; bar < bars; ++bar) {
    const int root = tune.chords[static_cast<size_t>(bar)] - 1;
    const double barStart = bar * stepsPerBar * stepSeconds;
    const int bassBase = tune.tonic - 12;
    for (size_t step = 0; step < bass.size(); ++step) {
      const char kind = bass[step][0];
      if (kind != 'R' && kind != 'F' && kind != 'O') continue;
      size_t held = 1;
      while (step + held < bass.size() && bass[step + held] == "-") ++held;
      const int degree = root + (kind == 'F' ? 4 : kind == 'O' ? 7 : 0);
      // Chords on the fifth degree and above go an octave down, so the bass line stays low,
      // unless that would sink below what a small speaker can give.
      int midi = DegreeNote(tune.scale, bassBase, degree);
      if (root >= 4 && midi - 12 >= kLowestBass) midi -= 12;
      gate.Add(sound.samples, sampleRate, barStart + step * stepSeconds, held * stepSeconds, midi,
               kBass, tune.bassGain);
    }
    for (int voice = 0; voice < 3; ++voice) {
      const int midi = DegreeNote(tune.scale, tune.tonic, root + 2 * voice);
      if (tune.padGain > 0.0f) {
        gate.Add(sound.samples, sampleRate, barStart, stepsPerBar * stepSeconds, midi, kPad,
                 tune.padGain);
      }
      for (size_t step = 0; step < strums.size(); ++step) {
        if (strums[step] != "X") continue;
        gate.Add(sound.samples, sampleRate, barStart + step * stepSeconds, stepSeconds, midi,
                 kStrum, tune.strumGain);
      }
    }
  }
  for (const Line& line : tune.lines)
    AddLine(gate, sound.samples, sampleRate, tune, line, steps, stepSeconds);
  if (gate.more) return false;
  float loudest = 0.0f;
  for (float s : sound.samples) loudest = std::max(loudest, std::abs(s));
  if (loudest > 0.0f) {
    for (float& s : sound.samples) s *= kTunePeak / loudest;
  }
  return true;
}

const std::array<TuneSpec, kIslandTuneCount>& IslandTunes() {
  static const std::array<TuneSpec, kIslandTuneCount> tunes = {{
      // Pebble Cove: sunny and unhurried, a marimba over a lazy off-beat strum.
      {100.0f,
       4,
       60,
       kMajor,
       {1, 6, 4, 5, 1, 5},
       "R - - - F - - -",
       0.5f,
       0.0f,
       ". . X . . . X .",
       0.12f,
       {{&kMarimba, 1, 0.6f,
         "3 - 5 - 6 5 3 - | 1 - 3 - 2 1 6, - | 4 - 6 - 1' - 6 - | 5 - - - 7 - 2' - |"
         "1' - 7 6 5 - 3 - | 2 - 5 - 4 3 2 -"}}},
      // Reed Marsh: slow and still, a flute over held chords, drops falling on the water.
      {72.0f,
       4,
       57,
       kMinor,
       {1, 6, 3, 7},
       "R - - - - - F -",
       0.45f,
       0.22f,
       "",
       0.0f,
       {{&kFlute, 1, 0.5f,
         "1' - - - 7 - 5 - | 6 - - - 5 - 3 - | 3 - 5 - 7 - 1' - | 2' - - - 7 - - -"},
        {&kDrop, 2, 0.18f,
         ". . . 5 . . . . | . . . . . 3 . . | . 1 . . . . . . | . . . . 5 . . 2"}}},
      // Butterfly Meadow: quick and skipping, plucked notes over a bouncing bass.
      {132.0f,
       4,
       55,
       kMajor,
       {1, 4, 1, 5, 1, 4, 5, 1},
       "R . F . O . F .",
       0.45f,
       0.0f,
       "",
       0.0f,
       {{&kPluck, 1, 0.55f,
         "1 3 5 3 1' . 5 . | 4 6 1' 6 4 . 3 . | 5 . 3 . 5 6 5 . | 2 . 7, . 2 . 5 . |"
         "1 3 5 1' 3' . 2' . | 1' . 6 . 4 6 1' . | 7 . 5 . 6 . 7 . | 1' . 5 . 3 . 2 ."}}},
      // Cliff Terraces: bolder, brass and a drum on the strong beats, climbing to the tonic.
      {112.0f,
       4,
       50,
       kMinor,
       {1, 6, 7, 1, 6, 7},
       "R - R . R - F -",
       0.5f,
       0.12f,
       "",
       0.0f,
       {{&kBrass, 1, 0.5f,
         "5 - 5 1' - - 7 6 | 4 - - 6 - - 5 4 | 2 - 3 - 5 - 7 - | 1' - - - 5 - 1' 2' |"
         "3' - 2' - 1' - 6 - | 7 - - - 5 - 7 -"},
        {&kDrum, -1, 0.5f, "1 . . . 1 . . ."}}},
      // Lighthouse Point: airy and a little grand, a flute high over wide held chords.
      {84.0f,
       4,
       53,
       kMajor,
       {1, 5, 6, 4},
       "R - - - - - - -",
       0.45f,
       0.25f,
       "",
       0.0f,
       {{&kFlute, 1, 0.5f,
         "5 - - - 1' - 2' - | 2' - - - 7 - 5 - | 6 - 1' - 2' - 3' - | 4' - - - 3' - 2' -"},
        {&kBell, 2, 0.14f,
         ". . . . 5 . . . | . . . . 7 . . . | . . . . 6 . . . | . . . . 4 . . ."}}},
  }};
  return tunes;
}

template <int Island>
SynthSound IslandTune(int sampleRate) {
  return SynthesiseIslandTune(Island, sampleRate);
}

}  // namespace

bool TuneMaking::Continue(size_t samples) {
  assert(island_ >= 0 && island_ < kIslandTuneCount);
  if (whole_) return true;
  NoteGate gate{made_, samples};
  whole_ = AddTune(gate, IslandTunes()[static_cast<size_t>(island_)], sound_);
  made_ += gate.added;
  return whole_;
}

SynthSound SynthesiseIslandTune(int island, int sampleRate) {
  TuneMaking making(island, sampleRate);
  while (!making.Continue(SIZE_MAX)) {
  }
  return making.Take();
}

SynthSound SynthesiseCoin(int sampleRate) {
  SynthSound sound{sampleRate, Silence(sampleRate, kCoinSeconds)};
  AddNote(sound.samples, sampleRate, 0.0f, 987.77f, 0.05f);    // B5, short
  AddNote(sound.samples, sampleRate, 0.07f, 1318.51f, 0.09f);  // E6, rings out
  FadeTailAndNormalise(sound.samples, sampleRate, 0.6f);
  return sound;
}

SynthSound SynthesiseSplash(int sampleRate) {
  SynthSound sound{sampleRate, Silence(sampleRate, kSplashSeconds)};
  // Both bursts draw from one generator, so the second continues the noise instead of repeating
  // it.
  Noise noise;
  AddBurst(sound.samples, sampleRate, noise, 0.0f, 0.3f, 5000.0f, 500.0f, 1.0f);
  AddBurst(sound.samples, sampleRate, noise, 0.12f, 0.25f, 3000.0f, 700.0f, 0.45f);
  FadeTailAndNormalise(sound.samples, sampleRate, 0.7f);
  return sound;
}

SynthSound SynthesiseInsectCatch(int sampleRate) {
  SynthSound sound{sampleRate, Silence(sampleRate, 0.3f)};
  for (int i = 0; i < 3; ++i) {
    const float at = 0.08f * static_cast<float>(i);
    AddChirp(sound.samples, sampleRate, at, 0.05f, 2400.0f + 200.0f * i, 3600.0f + 300.0f * i,
             1.0f - 0.2f * static_cast<float>(i));
  }
  FadeTailAndNormalise(sound.samples, sampleRate, 0.6f);
  return sound;
}

SynthSound SynthesiseUnlock(int sampleRate) {
  SynthSound sound{sampleRate, Silence(sampleRate, 0.8f)};
  constexpr std::array<float, 4> kArpeggio{523.25f, 659.25f, 783.99f, 1046.5f};  // C5 E5 G5 C6
  for (size_t i = 0; i < kArpeggio.size(); ++i) {
    const bool last = i + 1 == kArpeggio.size();
    AddNote(sound.samples, sampleRate, 0.08f * static_cast<float>(i), kArpeggio[i],
            last ? 0.2f : 0.1f);
  }
  FadeTailAndNormalise(sound.samples, sampleRate, 0.65f);
  return sound;
}

SynthSound SynthesisePurchase(int sampleRate) {
  SynthSound sound{sampleRate, Silence(sampleRate, 0.6f)};
  Noise noise;
  AddBurst(sound.samples, sampleRate, noise, 0.0f, 0.05f, 2500.0f, 600.0f, 0.6f);
  AddNote(sound.samples, sampleRate, 0.05f, 783.99f, 0.08f);   // G5
  AddNote(sound.samples, sampleRate, 0.05f, 987.77f, 0.08f);   // B5
  AddNote(sound.samples, sampleRate, 0.15f, 1174.66f, 0.15f);  // D6
  AddNote(sound.samples, sampleRate, 0.15f, 1567.98f, 0.15f);  // G6
  FadeTailAndNormalise(sound.samples, sampleRate, 0.65f);
  return sound;
}

SynthSound SynthesiseChest(int sampleRate) {
  SynthSound sound{sampleRate, Silence(sampleRate, 0.9f)};
  Noise noise;
  AddThump(sound.samples, sampleRate, 0.0f, 160.0f, 70.0f, 0.12f, 1.0f);
  AddBurst(sound.samples, sampleRate, noise, 0.0f, 0.15f, 1200.0f, 200.0f, 0.5f);
  constexpr std::array<float, 5> kGlitter{1318.51f, 1567.98f, 1760.0f, 2093.0f, 2637.02f};
  for (size_t i = 0; i < kGlitter.size(); ++i) {
    AddNote(sound.samples, sampleRate, 0.15f + 0.07f * static_cast<float>(i), kGlitter[i], 0.12f);
  }
  FadeTailAndNormalise(sound.samples, sampleRate, 0.65f);
  return sound;
}

SynthSound SynthesiseClimb(int sampleRate) {
  SynthSound sound{sampleRate, Silence(sampleRate, 0.35f)};
  Noise noise;
  for (float at : {0.0f, 0.16f}) {
    AddThump(sound.samples, sampleRate, at, 420.0f, 300.0f, 0.03f, 1.0f);
    AddBurst(sound.samples, sampleRate, noise, at, 0.03f, 3000.0f, 800.0f, 0.4f);
  }
  FadeTailAndNormalise(sound.samples, sampleRate, 0.65f);
  return sound;
}

SynthSound SynthesiseSail(int sampleRate) {
  SynthSound sound{sampleRate, Silence(sampleRate, 1.2f)};
  Noise noise;
  AddHorn(sound.samples, sampleRate, 0.0f, 0.7f, 146.83f, 0.12f, 0.35f, 1.0f);  // D3
  AddHorn(sound.samples, sampleRate, 0.0f, 0.7f, 220.0f, 0.12f, 0.35f, 0.4f);   // A3 above it
  AddBurst(sound.samples, sampleRate, noise, 0.05f, 1.1f, 1500.0f, 300.0f, 0.6f);
  FadeTailAndNormalise(sound.samples, sampleRate, 0.65f);
  return sound;
}

SynthSound SynthesiseButton(int sampleRate) {
  SynthSound sound{sampleRate, Silence(sampleRate, 0.08f)};
  AddThump(sound.samples, sampleRate, 0.0f, 1400.0f, 800.0f, 0.015f, 1.0f);
  FadeTailAndNormalise(sound.samples, sampleRate, 0.6f);
  return sound;
}

const std::vector<StockSound>& StockSounds() {
  static const std::vector<StockSound> sounds = {
      {{"coin", "CoinSound"}, &SynthesiseCoin},
      {{"splash", "CatchSound"}, &SynthesiseSplash},
      {{"chirp", "InsectCatchSound"}, &SynthesiseInsectCatch},
      {{"unlock", "UnlockSound"}, &SynthesiseUnlock},
      {{"purchase", "PurchaseSound"}, &SynthesisePurchase},
      {{"chest", "ChestSound"}, &SynthesiseChest},
      {{"climb", "ClimbSound"}, &SynthesiseClimb},
      {{"sail", "SailSound"}, &SynthesiseSail},
      {{"button", "ButtonSound"}, &SynthesiseButton},
      {{"tune-pebble-cove", "PebbleCoveTune"}, &IslandTune<0>, true, 0},
      {{"tune-reed-marsh", "ReedMarshTune"}, &IslandTune<1>, true, 1},
      {{"tune-butterfly-meadow", "ButterflyMeadowTune"}, &IslandTune<2>, true, 2},
      {{"tune-cliff-terraces", "CliffTerracesTune"}, &IslandTune<3>, true, 3},
      {{"tune-lighthouse-point", "LighthousePointTune"}, &IslandTune<4>, true, 4},
  };
  return sounds;
}

std::vector<int16_t> ToInterleavedS16(const SynthSound& sound, int channels) {
  std::vector<int16_t> out;
  out.reserve(sound.samples.size() * static_cast<size_t>(channels));
  for (float s : sound.samples) {
    // Clamping first keeps the product within 16 bits: 1 gives 32767 and -1 gives -32767.
    const auto value = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    for (int c = 0; c < channels; ++c) out.push_back(value);
  }
  return out;
}

}  // namespace pc
