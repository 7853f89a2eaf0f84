/*
 * Runs the SDL_mixer backend on SDL's dummy driver and checks when sounds are made, which channel
 * plays them and what happens when no device opens. The fixture makes a backend, keeps a plain
 * pointer to it, then moves it into an AudioSystem inside a World. Sources on world objects ask
 * for clips by name, and World::Frame calls make the waiting sounds bit by bit. Results are read
 * from the backend, from the source's channel number and from SDL_mixer itself. Frames run as fast
 * as the machine allows, while the mixer's channels and fades keep real time.
 */
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/audio/MixerAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

// Sets SDL's audio driver for one test and puts the old value back.
class AudioDriver {
 public:
  explicit AudioDriver(const char* driver) {
    // The old value is copied into a string because the pointer from getenv may stop being valid
    // once setenv changes the variable.
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~AudioDriver() {
    // An empty optional means the variable was not set, which differs from being set to an empty
    // text, so it is removed again rather than set to "".
    if (old_)
      setenv("SDL_AUDIODRIVER", old_->c_str(), 1);
    else
      unsetenv("SDL_AUDIODRIVER");
  }
  // A copy would put the old value back a second time, at the end of its own life.
  AudioDriver(const AudioDriver&) = delete;
  AudioDriver& operator=(const AudioDriver&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(MixerAudioBackendTest, MissingDeviceFailsCleanlyAndTheSoundBackendFallsBackToSilence) {
  AudioDriver driver("dummy-nonexistent");
  std::string error;
  EXPECT_EQ(pc::MakeMixerBackend(&error), nullptr);
  EXPECT_FALSE(error.empty());

  pc::LogCapture log;
  // This goes through the same missing driver as the direct call above, so the logged reason must
  // match the error text caught there.
  std::unique_ptr<pc::AudioBackend> backend = pc::MakeSoundBackend();
  ASSERT_NE(backend, nullptr);
  EXPECT_NE(dynamic_cast<pc::SilentAudioBackend*>(backend.get()), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "No audio device (" + error + "); sounds play silently");
  // Failing twice in a row leaves SDL in a state that can fail again, not crash.
  EXPECT_EQ(pc::MakeMixerBackend(nullptr), nullptr);
}

// SDL's dummy driver consumes sound at the real pace without a sound card.
class MixerOnDummyDevice : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    backend_ = pc::MakeMixerBackend(&error);
    // GTEST_SKIP returns from SetUp and the test body does not run. TearDown still does, and
    // resetting the empty world_ is harmless.
    if (!backend_) GTEST_SKIP() << "no dummy audio driver: " << error;
    // Taken before the move below, after which backend_ no longer leads to the backend. The cast
    // is unchecked and relies on MakeMixerBackend giving this very type.
    mixer_ = static_cast<pc::MixerAudioBackend*>(backend_.get());
    world_ = std::make_unique<pc::World>();
    system_ = &world_->AddSystem<pc::AudioSystem>(std::move(backend_));
  }
  void TearDown() override { world_.reset(); }

  // Steps frames until every sound asked for is made and its source started; the frames taken.
  int FramesUntilMade() {
    int frames = 0;
    // The frame limit turns a sound that never finishes into a failed expectation below instead of
    // a hang.
    while (mixer_->IsMaking() && frames < 100000) {
      world_->Frame(1.0f / 60.0f);
      ++frames;
    }
    EXPECT_FALSE(mixer_->IsMaking());
    return frames;
  }

  pc::AudioSource& Source(const std::string& clip, float length = 0.4f) {
    // The object is named after the clip, so "bell" sits on "bellSource", the name that the
    // warning about a missing sound must show.
    auto& source = world_->CreateObject(clip + "Source").AddComponent<pc::AudioSource>();
    source.clip = clip;
    source.length = length;
    return source;
  }

  // Declared first, so the driver is chosen before SetUp makes the backend and put back after the
  // other members are gone.
  AudioDriver driver_{"dummy"};
  std::unique_ptr<pc::AudioBackend> backend_;
  pc::MixerAudioBackend* mixer_ = nullptr;
  std::unique_ptr<pc::World> world_;
  pc::AudioSystem* system_ = nullptr;
};

// Eleven names for nine sounds: CoinSound and CatchSound are second names for coin and splash.
constexpr const char* kEffects[] = {"coin",  "splash", "CoinSound", "CatchSound",
                                    "chirp", "unlock", "purchase",  "chest",
                                    "climb", "sail",   "button"};

TEST_F(MixerOnDummyDevice, KnowsTheScenesSoundsAndMakesATuneOnlyWhenItFirstPlays) {
  FramesUntilMade();
  for (const char* clip : kEffects) {
    EXPECT_TRUE(mixer_->HasSound(clip)) << clip;
    EXPECT_TRUE(mixer_->IsMade(clip)) << clip;
  }
  EXPECT_GT(mixer_->DeviceFrequency(), 0);
  EXPECT_TRUE(mixer_->HasSound("tune-reed-marsh"));
  EXPECT_FALSE(mixer_->IsMade("tune-reed-marsh"));
  pc::AudioSource& tune = Source("tune-reed-marsh", 13.3f);
  tune.loop = true;
  tune.FadeIn(0.5f);
  EXPECT_TRUE(tune.IsPlaying()) << "waiting for its sound reads as playing";
  EXPECT_FALSE(mixer_->IsMade("tune-reed-marsh"));
  EXPECT_GT(FramesUntilMade(), 1) << "a tune is made over several frames";
  EXPECT_TRUE(mixer_->IsMade("tune-reed-marsh"));
  EXPECT_FALSE(mixer_->IsMade("tune-pebble-cove"));
  EXPECT_TRUE(tune.IsPlaying());
  // The channel is asserted first because the mixer call below needs a real channel number.
  ASSERT_GE(tune.channel, 0);
  // Started once whole, with the whole of its fade still to come.
  EXPECT_EQ(Mix_FadingChannel(tune.channel), MIX_FADING_IN);
}

TEST_F(MixerOnDummyDevice, TheFirstFrameMakesNothingAndTheEffectsFollowOverTheNextFrames) {
  for (const char* clip : kEffects) EXPECT_FALSE(mixer_->IsMade(clip)) << clip;
  world_->Frame(1.0f / 60.0f);
  for (const char* clip : kEffects) EXPECT_FALSE(mixer_->IsMade(clip)) << clip;
  world_->Frame(1.0f / 60.0f);
  EXPECT_TRUE(mixer_->IsMade("coin")) << "the first effect, on the second frame";
  EXPECT_FALSE(mixer_->IsMade("button")) << "one a frame";
  // Coin was made on the second frame, which leaves eight of the nine effects at one a frame.
  EXPECT_GE(FramesUntilMade(), 8);
  for (const char* clip : kEffects) EXPECT_TRUE(mixer_->IsMade(clip)) << clip;
}

TEST_F(MixerOnDummyDevice, AnEffectPlayedBeforeItsTurnIsMadeThereAndThen) {
  pc::AudioSource& chest = Source("chest");
  // Play makes the sound within the call, ahead of coin, which is first in line but still waits
  // for its frame.
  chest.Play();
  EXPECT_TRUE(mixer_->IsMade("chest"));
  EXPECT_FALSE(mixer_->IsMade("coin"));
  EXPECT_TRUE(chest.IsPlaying());
  EXPECT_GE(chest.channel, 0);
  EXPECT_EQ(Mix_Playing(chest.channel), 1);
  FramesUntilMade();
  EXPECT_TRUE(mixer_->IsMade("coin"));
}

TEST_F(MixerOnDummyDevice, ATuneStoppedOrFadedOutBeforeItIsMadeNeverStarts) {
  pc::AudioSource& stopped = Source("tune-pebble-cove", 14.4f);
  pc::AudioSource& faded = Source("tune-reed-marsh", 13.3f);
  pc::AudioSource& kept = Source("tune-cliff-terraces", 12.0f);
  stopped.loop = faded.loop = kept.loop = true;
  stopped.FadeIn(1.0f);
  faded.FadeIn(1.0f);
  kept.Play();
  // Both are called off before any frame has run, so a fade-out of a waiting source has nothing to
  // fade and ends it just as Stop does.
  stopped.Stop();
  faded.FadeOut(1.0f);
  EXPECT_FALSE(stopped.IsPlaying());
  EXPECT_FALSE(faded.IsPlaying());
  EXPECT_TRUE(kept.IsPlaying());
  FramesUntilMade();
  EXPECT_FALSE(mixer_->IsMade("tune-pebble-cove")) << "nobody waits for it any more";
  EXPECT_FALSE(stopped.IsPlaying());
  EXPECT_FALSE(faded.IsPlaying());
  // A channel of -1 means the source holds none.
  EXPECT_EQ(stopped.channel, -1);
  EXPECT_EQ(faded.channel, -1);
  ASSERT_TRUE(kept.IsPlaying());
  EXPECT_EQ(Mix_Playing(kept.channel), 1);
  EXPECT_EQ(Mix_FadingChannel(kept.channel), MIX_NO_FADING) << "played, not faded in";
}

TEST_F(MixerOnDummyDevice, TwoTunesCrossOnTwoChannelsAndAFadedOutOneEnds) {
  pc::AudioSource& old = Source("tune-pebble-cove", 14.4f);
  pc::AudioSource& next = Source("tune-reed-marsh", 13.3f);
  old.loop = next.loop = true;
  old.Play();
  FramesUntilMade();
  ASSERT_TRUE(old.IsPlaying());
  old.FadeOut(2.0f);
  next.FadeIn(2.0f);
  FramesUntilMade();
  EXPECT_TRUE(old.IsPlaying()) << "still dying away";
  EXPECT_TRUE(next.IsPlaying());
  EXPECT_NE(old.channel, next.channel);
  // The mixer runs the fades on its own clock: one falls, the other rises.
  EXPECT_EQ(Mix_FadingChannel(old.channel), MIX_FADING_OUT);
  // The two-second fades must outlast the real time spent making the second tune, or the old one
  // would already have ended here.
  EXPECT_EQ(Mix_FadingChannel(next.channel), MIX_FADING_IN);
  // The new one is still silent at the start of its fade: fading it out stops it at once.
  next.FadeOut(2.0f);
  EXPECT_FALSE(next.IsPlaying());
  old.FadeOut(0.0f);  // no fade: stops at once
  EXPECT_FALSE(old.IsPlaying());
}

TEST_F(MixerOnDummyDevice, PlayingFollowsTheChannelAndStopEndsIt) {
  pc::AudioSource& coin = Source("coin");
  pc::AudioSource& splash = Source("splash");
  EXPECT_FALSE(coin.IsPlaying());
  coin.Play();
  splash.Play();
  EXPECT_TRUE(coin.IsPlaying());
  EXPECT_TRUE(splash.IsPlaying());
  EXPECT_NE(coin.channel, splash.channel);
  const int channel = splash.channel;
  splash.Play();  // restarts on its own channel
  EXPECT_EQ(splash.channel, channel);
  coin.Stop();
  EXPECT_FALSE(coin.IsPlaying());
  EXPECT_TRUE(splash.IsPlaying());
  // Game time means nothing to a real channel: it still plays after a long silent-timed span.
  for (int i = 0; i < 60; ++i) world_->Frame(1.0f / 60.0f);
  splash.Stop();
  EXPECT_FALSE(splash.IsPlaying());
}

TEST_F(MixerOnDummyDevice, ClipWithoutASoundWarnsOnceAndKeepsSilentTime) {
  pc::AudioSource& bell = Source("bell", 0.5f);
  pc::LogCapture log;
  bell.Play();
  bell.Play();
  EXPECT_EQ(
      log.Count("No sound \"bell\" for the audio source on \"bellSource\"; it plays silently"), 1);
  EXPECT_TRUE(bell.IsPlaying());
  // Forty frames are about 0.67 s of game time, past the source's 0.5 s length, which is what ends
  // a source without a sound.
  for (int i = 0; i < 40; ++i) world_->Frame(1.0f / 60.0f);
  EXPECT_FALSE(bell.IsPlaying());
}

TEST_F(MixerOnDummyDevice, DisablingASourceStopsItsChannel) {
  pc::AudioSource& coin = Source("coin");
  // Looping keeps the coin from running out by itself, so the silence below can come only from the
  // disabling.
  coin.loop = true;
  coin.Play();
  ASSERT_TRUE(coin.IsPlaying());
  coin.Object().SetActive(false);
  EXPECT_FALSE(coin.IsPlaying());
}

}  // namespace
