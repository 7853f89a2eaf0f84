// The game's sound in the real game on its real content, headless: what the silent backend
// records is what a player would hear, and the haptics record what a hand would feel. Each
// island's tune crosses to the next on a trip; each setting applies the moment it changes;
// each event plays its own sound.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/input/Haptics.h"
#include "engine/input/InputState.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIRect.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/Chest.h"
#include "game/gameplay/areas/BoatArea.h"
#include "game/gameplay/ui/PanelBase.h"
#include "game/helpers/TransformHelper.h"
#include "game/managers/AudioCtr.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/Settings.h"
#include "game/managers/UIMgr.h"
#include "support/GameFixture.h"

namespace {

using Kind = pc::AudioCue::Kind;
using Mgr::AudioCtr;
using Mgr::Settings;
using Pebblecove::GameLogic::CharacterCtr;

// The area's trigger child, not the area itself: StandIn copies this object's own position, which
// puts the character where the boat notices it.
constexpr const char* kBoat2 = "Levels/Level1/Areas/Boat2/BoatCollider";
// Reachable by Tap only while the passage panel is on show, since Tap asserts that the element is
// active in the hierarchy; OfferedThePassage has to come first.
constexpr const char* kGo = "UIRootJoystick/GoNextLevelPanel(Clone)/Card/GoButton";
constexpr const char* kStay = "UIRootJoystick/GoNextLevelPanel(Clone)/Card/StayButton";

class AudioCtrTest : public pctest::GameFixture {
 public:  // the event table's steps drive the game through these
  using GameFixture::Frame;
  using GameFixture::RunFor;
  using GameFixture::World;
  // A returning player (no opening camera flight) on island `island`, with `keys` set.
  void Start(int island, const std::function<void(pc::SaveStore&)>& keys = {}) {
    // All keys are written and this handle is let go before StartGame, so the game starts from a
    // finished save that the test no longer holds.
    auto save = OpenSave();
    save->SetBool("IsFirstEnterGame", true);
    save->SetInt("CurrentLevelIndex", island);
    // An empty function would throw when called, and the cases with {} for their keys rely on this
    // check. It runs after the two defaults, so a case may also override them.
    if (keys) keys(*save);
    save.reset();
    StartGame();
  }
  pc::SilentAudioBackend& Silent() {
    // The cast is to a reference, so any backend but the silent one throws here rather than giving
    // the counts below nothing to read.
    return dynamic_cast<pc::SilentAudioBackend&>(World().GetSystem<pc::AudioSystem>()->Backend());
  }
  // Takes the clip's name and counts from the start of the record or the last ClearRecord, so a
  // test after one new play first makes sure that the count is 0.
  int Played(const std::string& clip) { return Silent().Count(Kind::Play, clip); }
  pc::AudioSource& Source(const std::string& name) {
    // Takes the name of an object under "Audio", not of a clip: the sailing horn is "SailSound"
    // here but "sail" to Played.
    return *World().FindByPath("Audio/" + name)->GetComponent<pc::AudioSource>();
  }
  float Gain(const std::string& name) { return Silent().Gain(Source(name)); }
  long long Buzzes() { return pc::Haptics::Of(World()).Count(); }
  CharacterCtr& Character() { return *World().FindWithTag("Player")->GetComponent<CharacterCtr>(); }
  int Island() const { return Mgr::LevelsMgr::Instance()->currentLevelIndex; }

  // Only moves the character; the area reacts in the frames that follow, so each caller runs some.
  // A failed ASSERT leaves this helper alone, and the calling test goes on.
  void StandIn(const std::string& path) {
    pc::SceneObject* area = World().FindByPath(path);
    ASSERT_NE(area, nullptr) << path;
    Character().GetTransform().SetPosition(area->GetTransform().Position());
  }
  void Tap(pc::SceneObject* element) {
    ASSERT_NE(element, nullptr);
    ASSERT_TRUE(element->ActiveInHierarchy()) << element->Path();
    const pc::Vec2 at = element->GetComponent<pc::UIRect>()->ScreenRectangle().Center();
    // Press and release are both queued before the one frame below, so that single frame sees the
    // whole tap.
    pc::InputState::Of(World()).Push(pc::InputEvent::PointerDown(at));
    pc::InputState::Of(World()).Push(pc::InputEvent::PointerUp(at));
    Frame();
  }
  void Tap(const std::string& path) { Tap(World().FindByPath(path)); }
  bool Shown(PanelType kind) const {
    const auto* panel = Mgr::UIMgr::Instance().Panel(kind);
    // A panel that was never opened can be null, and a closed one stays around inactive, so both
    // have to be checked.
    return panel != nullptr && panel->Object().ActiveInHierarchy();
  }
  // Stands in the second island's open boat until it offers the passage.
  void OfferedThePassage() {
    StandIn(kBoat2);
    // Stops at the first frame that shows the panel and gives up after 30. The boat must already
    // be open, which callers arrange by saving "Boat2" as true.
    for (int i = 0; i < 30 && !Shown(PanelType::GoNextLevelPanel); ++i) Frame();
    ASSERT_TRUE(Shown(PanelType::GoNextLevelPanel));
  }
};

TEST_F(AudioCtrTest, TheIslandsTuneFadesInAndATripCrossesFromOneIslandsTuneToTheNext) {
  Start(0);
  ASSERT_EQ(Island(), 0);
  EXPECT_EQ(AudioCtr::Shared()->TuneIsland(), 0);
  EXPECT_EQ(Silent().Count(Kind::FadeIn, "tune-pebble-cove"), 1);
  RunFor(1.0);
  // Half gain after 1 s and full gain by 2.5 s fit a fade of about two seconds; the same numbers
  // serve for the fade out and for the next island's tune.
  EXPECT_NEAR(Gain("PebbleCoveTune"), 0.5f, 0.05f);
  RunFor(1.5);
  EXPECT_FLOAT_EQ(Gain("PebbleCoveTune"), 1.0f);

  // The boat leaves: its horn, and the old tune dies away while the screen goes black.
  World()
      .FindByPath("Levels/Level0/Areas/Boat1/BoatCollider")
      ->GetComponent<Pebblecove::GameLogic::BoatArea>()
      ->Depart();
  // Checked with no frame in between: the horn sounds within Depart itself.
  EXPECT_EQ(Played("sail"), 1);
  RunFor(1.0);
  EXPECT_NEAR(Gain("PebbleCoveTune"), 0.5f, 0.05f);
  EXPECT_FALSE(Source("ReedMarshTune").IsPlaying()) << "the next tune waits for the island";
  RunFor(1.1);
  ASSERT_EQ(Island(), 1);
  EXPECT_FALSE(Source("PebbleCoveTune").IsPlaying());
  // As the screen clears, the second island's tune swells in.
  EXPECT_TRUE(Source("ReedMarshTune").IsPlaying());
  // 2.1 s after departure a tune begun along with the horn would be at full gain, so a value under
  // 0.2 shows that it started only on arrival.
  EXPECT_LT(Gain("ReedMarshTune"), 0.2f);
  RunFor(1.0);
  // The tolerance is twice the earlier one because this fade began at some point before this
  // second: 0.1 s already gone adds about 0.05 to the gain.
  EXPECT_NEAR(Gain("ReedMarshTune"), 0.5f, 0.1f);
  RunFor(1.5);
  EXPECT_FLOAT_EQ(Gain("ReedMarshTune"), 1.0f);
  EXPECT_EQ(AudioCtr::Shared()->TuneIsland(), 1);
  // Every tune but this island's is silent.
  for (const char* other :
       {"PebbleCoveTune", "ButterflyMeadowTune", "CliffTerracesTune", "LighthousePointTune"}) {
    EXPECT_FALSE(Source(other).IsPlaying()) << other;
  }
}

TEST_F(AudioCtrTest, EffectsOffPlaysNoEffectAtAllStopsThoseSoundingAndOnAgainPlaysAtOnce) {
  Start(1);
  AudioCtr& audio = *AudioCtr::Shared();
  audio.PlayAudio(AudioCtr::kSailSound);
  ASSERT_TRUE(Source("SailSound").IsPlaying());
  Settings::Instance().Set(Settings::Kind::SoundEffects, false);
  EXPECT_FALSE(Source("SailSound").IsPlaying()) << "stopped, not left to ring";
  // Drops the horn played above; the count below names no clip, so it would include that play.
  Silent().ClearRecord();
  // Walks every effect by number, which needs the sound constants from kCoinSound to kButtonSound
  // to stay consecutive.
  for (int index = AudioCtr::kCoinSound; index <= AudioCtr::kButtonSound; ++index) {
    audio.PlayAudio(index);
  }
  EXPECT_EQ(Silent().Count(Kind::Play), 0) << "nothing is played, not merely muted";
  EXPECT_TRUE(Source("ReedMarshTune").IsPlaying()) << "the music is a setting of its own";

  Settings::Instance().Set(Settings::Kind::SoundEffects, true);
  audio.PlayAudio(AudioCtr::kUnlockSound);
  EXPECT_EQ(Played("unlock"), 1);
}

TEST_F(AudioCtrTest, MusicOffStopsTheTuneAtOnceATripBringsNoneAndOnAgainTheIslandsTuneComesIn) {
  Start(1, [](pc::SaveStore& save) { save.SetBool("Boat2", true); });
  RunFor(2.5);
  ASSERT_TRUE(Source("ReedMarshTune").IsPlaying());
  Settings::Instance().Set(Settings::Kind::Music, false);
  EXPECT_FALSE(Source("ReedMarshTune").IsPlaying());
  // A Stop cue, not a fade: the setting cuts the tune off within the call to Set.
  EXPECT_EQ(Silent().Count(Kind::Stop, "tune-reed-marsh"), 1);

  // A trip with the music off: the island changes, no tune plays; effects go on.
  OfferedThePassage();
  Tap(kGo);
  EXPECT_EQ(Played("sail"), 1);
  RunFor(4.5);
  ASSERT_EQ(Island(), 2);
  // The island's tune is tracked even while nothing plays; that is how switching the music on
  // again can bring in island 2's tune rather than the one that was stopped on island 1.
  EXPECT_EQ(AudioCtr::Shared()->TuneIsland(), 2);
  EXPECT_EQ(Silent().Count(Kind::FadeIn, "tune-butterfly-meadow"), 0);
  EXPECT_FALSE(Source("ButterflyMeadowTune").IsPlaying());

  // On again: this island's tune, at once and without a click.
  const double now = World().Time();
  Settings::Instance().Set(Settings::Kind::Music, true);
  ASSERT_TRUE(Source("ButterflyMeadowTune").IsPlaying());
  // No frame runs after Set, so the newest cue must be the fade-in and its time must equal `now`
  // exactly.
  const pc::AudioCue& cue = Silent().Record().back();
  EXPECT_EQ(cue.kind, Kind::FadeIn);
  EXPECT_EQ(cue.clip, "tune-butterfly-meadow");
  EXPECT_DOUBLE_EQ(cue.at, now);
  EXPECT_FLOAT_EQ(cue.seconds, AudioCtr::kTuneResumeSeconds);
  EXPECT_FALSE(Source("ReedMarshTune").IsPlaying());
}

TEST_F(AudioCtrTest, VibrationOffFeelsNoBuzzAndOnAgainBuzzesAtOnce) {
  Start(1);
  Settings::Instance().Set(Settings::Kind::Vibration, false);
  // Cue asks for a sound and a buzz together, CueBuzz for a buzz alone. With vibration off both
  // buzzes are dropped, yet the sound still plays.
  AudioCtr::Cue(AudioCtr::kUnlockSound, AudioCtr::kFirmBuzz);
  AudioCtr::CueBuzz(AudioCtr::kLightBuzz);
  EXPECT_EQ(Buzzes(), 0);
  EXPECT_EQ(Played("unlock"), 1) << "the sound is the effects' setting";
  Settings::Instance().Set(Settings::Kind::Vibration, true);
  AudioCtr::Cue(AudioCtr::kUnlockSound, AudioCtr::kFirmBuzz);
  // Exactly one: the two buzzes asked for while the setting was off were not kept for later.
  ASSERT_EQ(Buzzes(), 1);
  EXPECT_EQ(pc::Haptics::Of(World()).Record().back().milliseconds, AudioCtr::kFirmBuzz);
}

// --- every event its sound

struct EventCase {
  // Becomes the suffix of the test's name, so it must be unique and hold only characters that a
  // test name allows.
  const char* name;
  const char* clip;
  // Counted from zero, so 1 is the island under "Levels/Level1".
  int island;
  bool buzzes;  // the event buzzes too
  std::function<void(pc::SaveStore&)> keys;
  // Runs after the island has started and must itself run the frames its event needs, as the
  // checks follow at once.
  std::function<void(AudioCtrTest&)> act;
};

// Lets a failure report name the case; without it the test library would print the struct's raw
// bytes.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class AudioEventTest : public AudioCtrTest, public testing::WithParamInterface<EventCase> {};

TEST_P(AudioEventTest, PlaysItsOwnSound) {
  const EventCase& c = GetParam();
  Start(c.island, c.keys);
  RunFor(0.1);
  // Makes sure that the start-up did not play the clip already, so a play counted below comes from
  // the case's act.
  ASSERT_EQ(Played(c.clip), 0);
  const long long buzzes = Buzzes();
  c.act(*this);
  EXPECT_GE(Played(c.clip), 1);
  // Checked both ways: a case marked false fails on any buzz during its act, just as a case marked
  // true fails without one.
  EXPECT_EQ(Buzzes() > buzzes, c.buzzes);
}

INSTANTIATE_TEST_SUITE_P(
    Events, AudioEventTest,
    testing::Values(EventCase{"Unlock", "unlock", 1, true,
                              [](pc::SaveStore& save) {
                                save.SetInt("Coin", 50);
                                // With 50 coins in the purse and the boat's saved unlock amount at
                                // 1, one second of standing is enough to open it.
                                save.SetInt("Boat2unlockCoin", 1);
                              },
                              [](AudioCtrTest& fixture) {
                                fixture.StandIn(kBoat2);
                                fixture.RunFor(1.0);
                              }},
                    EventCase{"Purchase", "purchase", 1, true,
                              [](pc::SaveStore& save) { save.SetInt("Coin", 500); },
                              [](AudioCtrTest& fixture) {
                                Mgr::UIMgr::Instance().OpenPanel(PanelType::UpgradePanel);
                                fixture.RunFor(0.1);
                                auto* panel = Mgr::UIMgr::Instance().Panel(PanelType::UpgradePanel);
                                ASSERT_NE(panel, nullptr);
                                // Searches at any depth by the button's name, so the case does not
                                // depend on how the panel nests its content.
                                auto* buy =
                                    Helper::TransformHelper::FindDeepTransform<pc::UIButton>(
                                        panel->GetTransform(), "FishButton");
                                ASSERT_NE(buy, nullptr);
                                fixture.Tap(&buy->Object());
                              }},
                    EventCase{"Chest",
                              "chest",
                              0,
                              false,
                              {},
                              [](AudioCtrTest& fixture) {
                                auto chests =
                                    fixture.World().FindComponents<Pebblecove::GameLogic::Chest>(
                                        true);
                                ASSERT_FALSE(chests.empty());
                                // Opens the chest by a direct call instead of standing at it; any
                                // chest will do, so the first one found is taken.
                                chests.front()->UnlockArea(&fixture.Character());
                              }},
                    EventCase{"Climb", "climb", 0, false,
                              [](pc::SaveStore& save) { save.SetBool("Ladder1", true); },
                              [](AudioCtrTest& fixture) {
                                fixture.StandIn("Levels/Level0/Areas/Ladder1");
                                fixture.RunFor(0.5);
                              }},
                    EventCase{"Sailing", "sail", 1, false,
                              [](pc::SaveStore& save) { save.SetBool("Boat2", true); },
                              [](AudioCtrTest& fixture) {
                                fixture.OfferedThePassage();
                                fixture.Tap(kGo);
                              }},
                    EventCase{"Button", "button", 1, false,
                              [](pc::SaveStore& save) { save.SetBool("Boat2", true); },
                              [](AudioCtrTest& fixture) {
                                // The same steps as the sailing case up to the tap: Go plays the
                                // horn, Stay the button's click.
                                fixture.OfferedThePassage();
                                fixture.Tap(kStay);
                              }},
                    EventCase{"FishCatch",
                              "splash",
                              1,
                              false,
                              {},
                              [](AudioCtrTest& fixture) {
                                fixture.StandIn("Levels/Level1/Areas/FishPond3");
                                fixture.RunFor(4.0);
                              }},
                    EventCase{"InsectCatch", "chirp", 1, false,
                              [](pc::SaveStore& save) { save.SetBool("IsHasInsectNet", true); },
                              [](AudioCtrTest& fixture) {
                                // The saved net matters here, because insects cannot be caught
                                // without it.
                                fixture.StandIn("Levels/Level1/Areas/Grassland3");
                                fixture.RunFor(4.0);
                              }}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(AudioCtrTest, ASalesCoinLandingBuzzesLightly) {
  Start(1, [](pc::SaveStore& save) {
    save.SetBool("FishShop2", true);
    save.SetInt("BackPackFishAmount", 3);
  });
  StandIn("Levels/Level1/Areas/FishShop2/SellFishCollider");
  RunFor(4.0);
  ASSERT_GE(Buzzes(), 1);
  // The first buzz of the run is read, not the last, so nothing else may buzz before a coin lands.
  EXPECT_EQ(pc::Haptics::Of(World()).Record().front().milliseconds, AudioCtr::kLightBuzz);
  EXPECT_GE(Played("coin"), 1);
}

// Coins land ten a second while a shop sells: the phone ticks at most once each gap, not for
// every coin.
TEST_F(AudioCtrTest, CoinsLandingTogetherTickOnceAGap) {
  Start(1, [](pc::SaveStore& save) {
    save.SetBool("FishShop2", true);
    save.SetInt("BackPackFishAmount", 20);
  });
  StandIn("Levels/Level1/Areas/FishShop2/SellFishCollider");
  RunFor(6.0);  // 20 sales over 2 s, their coins landing from 2.8 s on
  const auto& record = pc::Haptics::Of(World()).Record();
  ASSERT_GE(record.size(), 2u);
  // Twenty coins with a buzz each would record 20; at most 10 means that on average two or more
  // coins share a tick.
  EXPECT_LE(record.size(), 10u) << "one tick a coin";
  EXPECT_GE(Played("coin"), 1);
}

}  // namespace
