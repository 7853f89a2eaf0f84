/*
 * Builds short mono sound effects from arithmetic alone and turns them into 16-bit device samples.
 * Each effect starts as a silent buffer of fixed length, and notes or noise bursts are added into
 * it, so layers may overlap. The fade and scaling pass has to run after the last layer, because
 * the sums can go beyond 1 before it. A table pairs each effect's maker with its lookup names.
 */
#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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

}  // namespace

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

const std::vector<StockSound>& StockSounds() {
  static const std::vector<StockSound> sounds = {
      {{"coin", "CoinSound"}, &SynthesiseCoin},
      {{"splash", "CatchSound"}, &SynthesiseSplash},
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
