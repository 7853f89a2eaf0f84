/*
 * Checks generated sounds by measuring their samples: peak and RMS for loudness, zero crossings
 * for pitch and brightness, correlation for likeness. The effects are made afresh at the sample
 * rates a test asks for, while the island tunes are costlier and come from one shared set at 44100
 * Hz, built on first use by Tunes(). The stock list is checked too, since it ties clip names to
 * the functions that make them. Tunes can also be made in pieces through TuneMaking, and the
 * pieces must add up to exactly the samples of the whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/audio/SoundSynth.h"

namespace {

// Root mean square over [from, to). The range must hold at least one sample and stay within the
// vector, since nothing here checks it. The sum is kept in double so that long tunes do not lose
// their small terms.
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
  // Starts one past the first sample because each step looks back at its neighbour. Zero counts as
  // positive, so a wave going -0.1, 0, 0.1 crosses once, not twice. A 440 Hz tone gives about 880
  // a second.
  for (size_t i = first + 1; i < last; ++i) {
    if ((sound.samples[i - 1] < 0.0f) != (sound.samples[i] < 0.0f)) ++crossings;
  }
  return static_cast<float>(crossings) / (to - from);
}

// One effect for the parameterised tests: the name that ends the test's name, the function that
// makes it for a sample rate, and its expected length.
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
    // Rounding matters because a float product such as 0.3 * 44100 may land just under 13230, and
    // cutting it off would then ask for one sample too few.
    EXPECT_EQ(sound.samples.size(), static_cast<size_t>(std::lround(GetParam().seconds * rate)));
    float peak = 0.0f;
    for (float s : sound.samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 1.0f);
    // Loud in its first tenth of a second (or all of a shorter sound), and faded to nothing
    // at the very end.
    const size_t opening = std::min(sound.samples.size(), static_cast<size_t>(rate / 10));
    EXPECT_GT(Rms(sound.samples, 0, opening), 0.05f);
    EXPECT_LT(std::abs(sound.samples.back()), 1e-3f);
  }
}

TEST_P(SoundSynthTest, IsTheSameOnEveryCall) {
  // Compares for exact equality, so the noise in a sound may not depend on anything carried over
  // from an earlier call.
  EXPECT_EQ(GetParam().make(44100).samples, GetParam().make(44100).samples);
}

INSTANTIATE_TEST_SUITE_P(Stock, SoundSynthTest,
                         testing::Values(SynthCase{"coin", &pc::SynthesiseCoin, 0.3f},
                                         SynthCase{"splash", &pc::SynthesiseSplash, 0.4f},
                                         SynthCase{"chirp", &pc::SynthesiseInsectCatch, 0.3f},
                                         SynthCase{"unlock", &pc::SynthesiseUnlock, 0.8f},
                                         SynthCase{"purchase", &pc::SynthesisePurchase, 0.6f},
                                         SynthCase{"chest", &pc::SynthesiseChest, 0.9f},
                                         SynthCase{"climb", &pc::SynthesiseClimb, 0.35f},
                                         SynthCase{"sail", &pc::SynthesiseSail, 1.2f},
                                         SynthCase{"button", &pc::SynthesiseButton, 0.08f}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(SoundSynthNamesTest, TheScenesClipAndSourceNamesFindTheirSounds) {
  struct Case {
    const char* name;
    pc::SynthSound (*make)(int);
  };
  for (Case c :
       {Case{"coin", &pc::SynthesiseCoin}, Case{"CoinSound", &pc::SynthesiseCoin},
        Case{"splash", &pc::SynthesiseSplash}, Case{"CatchSound", &pc::SynthesiseSplash},
        Case{"chirp", &pc::SynthesiseInsectCatch},
        Case{"InsectCatchSound", &pc::SynthesiseInsectCatch}, Case{"unlock", &pc::SynthesiseUnlock},
        Case{"UnlockSound", &pc::SynthesiseUnlock}, Case{"purchase", &pc::SynthesisePurchase},
        Case{"PurchaseSound", &pc::SynthesisePurchase}, Case{"chest", &pc::SynthesiseChest},
        Case{"ChestSound", &pc::SynthesiseChest}, Case{"climb", &pc::SynthesiseClimb},
        Case{"ClimbSound", &pc::SynthesiseClimb}, Case{"sail", &pc::SynthesiseSail},
        Case{"SailSound", &pc::SynthesiseSail}, Case{"button", &pc::SynthesiseButton},
        Case{"ButtonSound", &pc::SynthesiseButton}}) {
    SCOPED_TRACE(c.name);
    int found = 0;
    // The search goes on after a match so that a name claimed by two stock sounds counts as two
    // and fails below.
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
  // The windows keep clear of the change of note. The tolerance of 150 crossings is 75 Hz, far
  // less than the 661 crossings between the two notes, so one cannot pass for the other.
  EXPECT_NEAR(CrossingRate(coin, 0.0f, 0.06f), 2.0f * 987.77f, 150.0f);    // B5
  EXPECT_NEAR(CrossingRate(coin, 0.12f, 0.25f), 2.0f * 1318.51f, 150.0f);  // E6
}

TEST(SoundSynthNamesTest, SplashIsNoiseThatDarkensAsItsFilterCloses) {
  const pc::SynthSound splash = pc::SynthesiseSplash(44100);
  const float early = CrossingRate(splash, 0.0f, 0.05f);
  const float late = CrossingRate(splash, 0.2f, 0.3f);
  EXPECT_GT(early, 3000.0f);
  // With 5000 crossings a second early on, the late part must stay under 3500.
  EXPECT_LT(late, early * 0.7f);
}

TEST(SoundSynthNamesTest, InsectCatchIsThreeHighChirpsNotASplash) {
  const pc::SynthSound chirp = pc::SynthesiseInsectCatch(44100);
  // A clean tone sweeping 2.4 to 3.6 kHz crosses zero about twice its pitch.
  EXPECT_NEAR(CrossingRate(chirp, 0.0f, 0.05f), 2.0f * 3000.0f, 800.0f);
  // Three chirps 0.08 s apart, with quiet between them.
  for (float at : {0.025f, 0.105f, 0.185f}) {
    // For the first chirp the middle is sample 1102 and the gap sample 2866. Each window spans 400
    // samples, about 9 ms, so the two never overlap.
    const auto middle = static_cast<size_t>(at * 44100.0f);
    const auto gap = static_cast<size_t>((at + 0.04f) * 44100.0f);
    EXPECT_GT(Rms(chirp.samples, middle - 200, middle + 200),
              4.0f * Rms(chirp.samples, gap - 200, gap + 200))
        << at;
  }
}

// --- the islands' tunes

float PeakDb(const std::vector<float>& samples) {
  float peak = 0.0f;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  // Decibels relative to full scale: a peak of 1.0 gives 0 and 0.5 gives about -6. An all-zero
  // sound would give minus infinity.
  return 20.0f * std::log10(peak);
}

const std::vector<pc::SynthSound>& Tunes() {
  // Made once, on the first call, and shared by the tests after that. The position in the vector
  // is the island's number.
  static const std::vector<pc::SynthSound> tunes = [] {
    std::vector<pc::SynthSound> made;
    for (int island = 0; island < pc::kIslandTuneCount; ++island) {
      made.push_back(pc::SynthesiseIslandTune(island, 44100));
    }
    return made;
  }();
  return tunes;
}

TEST(IslandTuneTest, FiveTunesOfEightToSixteenSecondsEachItsOwnAndTheSameOnEveryCall) {
  ASSERT_EQ(pc::kIslandTuneCount, 5);
  for (int a = 0; a < pc::kIslandTuneCount; ++a) {
    SCOPED_TRACE(a);
    const pc::SynthSound& tune = Tunes()[static_cast<size_t>(a)];
    EXPECT_GE(tune.Seconds(), 8.0f);
    EXPECT_LE(tune.Seconds(), 16.0f);
    // Music all the way through: no bar of the loop falls silent.
    for (float at = 0.0f; at + 1.0f <= tune.Seconds(); at += 1.0f) {
      EXPECT_GT(
          Rms(tune.samples, static_cast<size_t>(at * 44100), static_cast<size_t>((at + 1) * 44100)),
          0.005f)
          << "second " << at;
    }
    // Distinct: no two share their length, and over their common span they do not move together.
    for (int b = a + 1; b < pc::kIslandTuneCount; ++b) {
      const pc::SynthSound& other = Tunes()[static_cast<size_t>(b)];
      EXPECT_NE(tune.samples.size(), other.samples.size()) << a << " and " << b;
      const size_t span = std::min(tune.samples.size(), other.samples.size());
      // Normalised correlation: 1 for identical shapes, near 0 for unrelated ones. Dividing by
      // both energies takes loudness out of it, so a quieter copy of a tune would still be caught.
      double dot = 0.0, self = 0.0, theirs = 0.0;
      for (size_t i = 0; i < span; ++i) {
        dot += double{tune.samples[i]} * other.samples[i];
        self += double{tune.samples[i]} * tune.samples[i];
        theirs += double{other.samples[i]} * other.samples[i];
      }
      EXPECT_LT(std::abs(dot) / std::sqrt(self * theirs), 0.2) << a << " and " << b;
    }
  }
  // Both sides are made here rather than taken from Tunes(), so two separate runs are compared.
  EXPECT_EQ(pc::SynthesiseIslandTune(2, 22050).samples, pc::SynthesiseIslandTune(2, 22050).samples);
}

TEST(IslandTuneTest, EachLoopJoinsItsStartWithoutAClick) {
  for (int island = 0; island < pc::kIslandTuneCount; ++island) {
    SCOPED_TRACE(island);
    const std::vector<float>& s = Tunes()[static_cast<size_t>(island)].samples;
    // The largest step between two neighbouring samples inside the loop: the seam (last sample
    // to first) must be no larger, and the slope must carry on across it.
    float largestStep = 0.0f;
    for (size_t i = 1; i < s.size(); ++i)
      largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    // The step heard when playback wraps from the last sample to the first.
    const float seamStep = s.front() - s.back();
    EXPECT_LE(std::abs(seamStep), largestStep);
    EXPECT_LT(std::abs(seamStep), 0.02f);
    const float slopeBefore = s[s.size() - 1] - s[s.size() - 2];
    const float slopeAfter = s[1] - s[0];
    // A smooth wave's seam step lies near the mean of the steps on either side. With 0.004 before
    // and 0.006 after, about 0.005 is expected, and it may miss by less than 0.01.
    EXPECT_LT(std::abs(seamStep - 0.5f * (slopeBefore + slopeAfter)), 0.01f);
  }
}

TEST(IslandTuneTest, MusicPeaksTenToTwelveDecibelsUnderEveryEffect) {
  const std::vector<pc::SynthSound (*)(int)> effects = {
      &pc::SynthesiseCoin,   &pc::SynthesiseSplash,   &pc::SynthesiseInsectCatch,
      &pc::SynthesiseUnlock, &pc::SynthesisePurchase, &pc::SynthesiseChest,
      &pc::SynthesiseClimb,  &pc::SynthesiseSail,     &pc::SynthesiseButton};
  for (int island = 0; island < pc::kIslandTuneCount; ++island) {
    SCOPED_TRACE(island);
    const pc::SynthSound& tune = Tunes()[static_cast<size_t>(island)];
    const float tuneDb = PeakDb(tune.samples);
    for (auto make : effects) {
      // Ten to twelve decibels is a ratio of about 3.2 to 4, so an effect peaking at 0.8 wants
      // tunes peaking between about 0.20 and 0.25. As every tune must fit this band under every
      // effect, the effects' own peaks may lie at most 2 dB apart, and changing one effect's level
      // can break the test for all tunes.
      const float below = PeakDb(make(44100).samples) - tuneDb;
      EXPECT_GE(below, 10.0f);
      EXPECT_LE(below, 12.0f);
    }
    // On average too the tune stays well under a sounding effect.
    const float tuneRms = Rms(tune.samples, 0, tune.samples.size());
    const pc::SynthSound coin = pc::SynthesiseCoin(44100);
    // Only the coin's first 0.1 s is measured, since its fading tail would pull the average down.
    EXPECT_LT(20.0f * std::log10(tuneRms), 20.0f * std::log10(Rms(coin.samples, 0, 4410)) - 10.0f);
  }
}

TEST(SoundSynthNamesTest, TunesAreMusicMadeWhenFirstPlayedAndEffectsAreNot) {
  int tunes = 0;
  for (const pc::StockSound& stock : pc::StockSounds()) {
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // name begins with "tune-".
    const bool named = stock.names.front().rfind("tune-", 0) == 0;
    EXPECT_EQ(stock.music, named) << stock.names.front();
    tunes += stock.music ? 1 : 0;
  }
  EXPECT_EQ(tunes, pc::kIslandTuneCount);
}

TEST(IslandTuneTest, MadeInSmallPiecesEachTuneIsTheSameSampleForSample) {
  // A piece is at least one note, so a tiny budget makes one note a piece: the most pieces.
  for (int island = 0; island < pc::kIslandTuneCount; ++island) {
    pc::TuneMaking making(island, 44100);
    // Starts at one because the call that returns true, and so ends the loop, also makes a piece.
    int pieces = 1;
    while (!making.Continue(1)) ++pieces;
    EXPECT_GT(pieces, 20) << "island " << island << ": every tune has more than twenty notes";
    EXPECT_TRUE(making.Continue(1)) << "whole stays whole";
    const pc::SynthSound sound = making.Take();
    EXPECT_EQ(sound.sampleRate, 44100);
    EXPECT_EQ(sound.samples, Tunes()[static_cast<size_t>(island)].samples) << "island " << island;
  }
}

TEST(SoundSynthNamesTest, TheTunesAreMadeInPiecesThatAddUpToTheSoundTheirMakeGives) {
  int inPieces = 0;
  for (const pc::StockSound& stock : pc::StockSounds()) {
    // Only the tunes are long enough to need pieces; an effect is made whole.
    EXPECT_EQ(stock.tune >= 0, stock.music) << stock.names.front();
    if (stock.tune < 0) continue;
    // The count of tunes so far doubles as the expected island number, so the stock list must hold
    // the tunes in order from 0.
    EXPECT_EQ(stock.tune, inPieces) << "in island order";
    pc::TuneMaking making(stock.tune, 22050);
    int pieces = 1;
    while (!making.Continue(4096)) ++pieces;
    EXPECT_GT(pieces, 1) << stock.names.front();
    EXPECT_EQ(making.Take().samples, stock.make(22050).samples) << stock.names.front();
    ++inPieces;
  }
  EXPECT_EQ(inPieces, pc::kIslandTuneCount);
}

TEST(SoundSynthNamesTest, InterleavesForTheDeviceChannels) {
  pc::SynthSound sound{8000, {0.0f, 0.5f, -1.0f, 2.0f}};
  // Each sample is repeated for both channels. 0.5 * 32767 is 16383.5 and rounds to 16384, -1
  // becomes -32767 rather than -32768, and 2.0 is held at 32767.
  EXPECT_EQ(pc::ToInterleavedS16(sound, 2),
            (std::vector<int16_t>{0, 0, 16384, 16384, -32767, -32767, 32767, 32767}));
  EXPECT_EQ(pc::ToInterleavedS16(sound, 1).size(), 4u);
}

}  // namespace
