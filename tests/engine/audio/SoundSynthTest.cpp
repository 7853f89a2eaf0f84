/*
 * Checks the synthesised sounds by measuring their samples, with no audio device involved.
 * Loudness is judged by root mean square, and pitch or brightness by counting sign changes over a
 * span of time. One parameterised suite holds both generators to the same rules on length, level
 * and repeatability; the remaining tests look at clip names, at how each sound changes over time,
 * and at the conversion to 16-bit device samples.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/SoundSynth.h"

namespace {

// Needs from < to and to within the samples: an empty range would divide by zero. The sum is kept
// in double so that thousands of small squares do not lose precision.
float Rms(const std::vector<float>& samples, size_t from, size_t to) {
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

// Zero crossings per second over [from, to): about twice the pitch of a tone, and high for
// bright noise.
float CrossingRate(const pc::SynthSound& sound, float from, float to) {
  const auto first = static_cast<size_t>(from * static_cast<float>(sound.sampleRate));
  const auto last = static_cast<size_t>(to * static_cast<float>(sound.sampleRate));
  int crossings = 0;
  for (size_t i = first + 1; i < last; ++i) {
    // Zero counts as positive here, so a silent stretch adds no crossings.
    if ((sound.samples[i - 1] < 0.0f) != (sound.samples[i] < 0.0f)) ++crossings;
  }
  return static_cast<float>(crossings) / (to - from);
}

struct SynthCase {
  const char* name;
  pc::SynthSound (*make)(int);
  float seconds;
};

class SoundSynthTest : public testing::TestWithParam<SynthCase> {};

TEST_P(SoundSynthTest, HasItsLengthIsAudibleDoesNotClipAndEndsQuietly) {
  for (int rate : {22050, 44100, 48000}) {
    SCOPED_TRACE(rate);
    const pc::SynthSound sound = GetParam().make(rate);
    EXPECT_EQ(sound.sampleRate, rate);
    // Rounded, not truncated, since 0.3f times a rate need not be exact: 0.3 s at 22050 Hz must
    // give 6615 samples.
    EXPECT_EQ(sound.samples.size(), static_cast<size_t>(std::lround(GetParam().seconds * rate)));
    float peak = 0.0f;
    for (float s : sound.samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 1.0f);
    // Loud in its first tenth of a second, and faded to nothing at the very end.
    EXPECT_GT(Rms(sound.samples, 0, static_cast<size_t>(rate / 10)), 0.05f);
    EXPECT_LT(std::abs(sound.samples.back()), 1e-3f);
  }
}

// Exact equality of the floats: the splash's noise has to come out the same on each call too.
TEST_P(SoundSynthTest, IsTheSameOnEveryCall) {
  EXPECT_EQ(GetParam().make(44100).samples, GetParam().make(44100).samples);
}

INSTANTIATE_TEST_SUITE_P(Stock, SoundSynthTest,
                         testing::Values(SynthCase{"coin", &pc::SynthesiseCoin, 0.3f},
                                         SynthCase{"splash", &pc::SynthesiseSplash, 0.4f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundSynthNamesTest, TheScenesClipAndSourceNamesFindTheirSounds) {
  struct Case {
    const char* name;
    pc::SynthSound (*make)(int);
  };
  for (Case c :
       {Case{"coin", &pc::SynthesiseCoin}, Case{"CoinSound", &pc::SynthesiseCoin},
        Case{"splash", &pc::SynthesiseSplash}, Case{"CatchSound", &pc::SynthesiseSplash}}) {
    SCOPED_TRACE(c.name);
    // Matches are counted over the whole stock, so a name claimed by two sounds fails just as a
    // missing one does.
    int found = 0;
    for (const pc::StockSound& stock : pc::StockSounds()) {
      if (std::find(stock.names.begin(), stock.names.end(), c.name) != stock.names.end()) {
        ++found;
        EXPECT_EQ(stock.make, c.make);
      }
    }
    EXPECT_EQ(found, 1);
  }
}

TEST(SoundSynthNamesTest, ChimeRisesFromItsFirstNoteToItsSecond) {
  const pc::SynthSound coin = pc::SynthesiseCoin(44100);
  // A tone crosses zero twice per cycle, so 987.77 Hz gives about 1975.5 crossings a second; the
  // margin of 150 allows 75 Hz either way. The span from 0.06 to 0.12 s is left unmeasured, which
  // keeps the change of note out of both readings.
  EXPECT_NEAR(CrossingRate(coin, 0.0f, 0.06f), 2.0f * 987.77f, 150.0f);    // B5
  EXPECT_NEAR(CrossingRate(coin, 0.12f, 0.25f), 2.0f * 1318.51f, 150.0f);  // E6
}

TEST(SoundSynthNamesTest, SplashIsNoiseThatDarkensAsItsFilterCloses) {
  const pc::SynthSound splash = pc::SynthesiseSplash(44100);
  const float early = CrossingRate(splash, 0.0f, 0.05f);
  const float late = CrossingRate(splash, 0.2f, 0.3f);
  EXPECT_GT(early, 3000.0f);
  // Relative to the start: an early rate of 4000 would need a late one below 2800.
  EXPECT_LT(late, early * 0.7f);
}

TEST(SoundSynthNamesTest, InterleavesForTheDeviceChannels) {
  // The input covers rounding and clamping: 0.5 * 32767 = 16383.5 becomes 16384, -1 becomes
  // -32767, and 2.0 is held at 32767. With two channels each sample is written twice in a row, so
  // 4 samples make 8 values.
  pc::SynthSound sound{8000, {0.0f, 0.5f, -1.0f, 2.0f}};
  EXPECT_EQ(pc::ToInterleavedS16(sound, 2),
            (std::vector<int16_t>{0, 0, 16384, 16384, -32767, -32767, 32767, 32767}));
  EXPECT_EQ(pc::ToInterleavedS16(sound, 1).size(), 4u);
}

}  // namespace
