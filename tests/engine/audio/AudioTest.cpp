// The silent backend: sources keep game time as if they sounded, fades rise and fall with it,
// and a record of every start, fade and stop shows what would have been heard.

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/World.h"

namespace {

using Kind = pc::AudioCue::Kind;

class SilentAudioTest : public testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<pc::SilentAudioBackend>();
    silent_ = backend.get();
    world_.AddSystem<pc::AudioSystem>(std::move(backend));
  }
  pc::AudioSource& Source(const std::string& clip, bool loop = false, float length = 0.5f) {
    auto& source = world_.CreateObject(clip).AddComponent<pc::AudioSource>();
    source.clip = clip;
    source.loop = loop;
    source.length = length;
    return source;
  }
  void RunFor(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 50.0f + 0.5f); ++i) world_.Frame(0.02f);
  }

  pc::World world_;
  pc::SilentAudioBackend* silent_ = nullptr;
};

TEST_F(SilentAudioTest, FadesRiseAndFallWithGameTimeAndAFadedOutSourceStops) {
  pc::AudioSource& tune = Source("tune", /*loop=*/true);
  tune.volume = 0.8f;
  tune.FadeIn(2.0f);
  EXPECT_TRUE(tune.IsPlaying());
  EXPECT_FLOAT_EQ(silent_->Gain(tune), 0.0f);
  RunFor(1.0f);
  EXPECT_NEAR(silent_->Gain(tune), 0.4f, 0.01f);
  RunFor(1.5f);
  EXPECT_FLOAT_EQ(silent_->Gain(tune), 0.8f);

  tune.FadeOut(2.0f);
  RunFor(0.5f);
  EXPECT_NEAR(silent_->Gain(tune), 0.6f, 0.01f);
  tune.FadeOut(10.0f);  // a second fade-out never lengthens the first
  RunFor(1.0f);
  EXPECT_NEAR(silent_->Gain(tune), 0.2f, 0.01f);
  EXPECT_TRUE(tune.IsPlaying());
  RunFor(0.6f);
  EXPECT_FALSE(tune.IsPlaying()) << "a looping source too ends with its fade";
  EXPECT_FLOAT_EQ(silent_->Gain(tune), 0.0f);

  // Fading out what is not playing does nothing, and a play ends any fade.
  tune.FadeOut(1.0f);
  tune.Play();
  EXPECT_FLOAT_EQ(silent_->Gain(tune), 0.8f);
  EXPECT_EQ(silent_->Count(Kind::FadeOut), 1);
}

TEST_F(SilentAudioTest, RecordsWhatWouldHaveBeenHeardAndNothingElse) {
  pc::AudioSource& coin = Source("coin", false, 0.3f);
  pc::AudioSource& tune = Source("tune", true);
  coin.Stop();  // not playing: nothing to hear
  tune.FadeOut(1.0f);
  EXPECT_TRUE(silent_->Record().empty());

  coin.Play();
  RunFor(0.5f);
  coin.Stop();  // already over
  tune.FadeIn(2.0f);
  tune.Stop();
  ASSERT_EQ(silent_->Record().size(), 3u);
  EXPECT_EQ(silent_->Record()[0].kind, Kind::Play);
  EXPECT_EQ(silent_->Record()[0].clip, "coin");
  EXPECT_DOUBLE_EQ(silent_->Record()[0].at, 0.0);
  EXPECT_EQ(silent_->Record()[1].kind, Kind::FadeIn);
  EXPECT_FLOAT_EQ(silent_->Record()[1].seconds, 2.0f);
  EXPECT_NEAR(silent_->Record()[1].at, 0.5, 1e-6);
  EXPECT_EQ(silent_->Record()[2].kind, Kind::Stop);
  EXPECT_EQ(silent_->Count(Kind::Play, "coin"), 1);
  EXPECT_EQ(silent_->Count(Kind::Play, "tune"), 0);

  // However long the run, the record holds only the latest cues.
  for (size_t i = 0; i < pc::SilentAudioBackend::kRecordLength + 10; ++i) coin.Play();
  EXPECT_EQ(silent_->Record().size(), pc::SilentAudioBackend::kRecordLength);
  EXPECT_EQ(silent_->Record().back().clip, "coin");
}

}  // namespace
