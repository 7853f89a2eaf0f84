#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIButton.h"
#include "game/managers/Settings.h"

namespace pc {
class ComponentRegistry;
}

namespace Mgr {

// The game's sounds, its islands' music and its buzzes, as the player's settings allow: with
// sound effects off no effect is played at all (and those playing stop), with music off the
// tune stops and comes back, fading in, the moment it is on again; vibration off, no buzz.
class AudioCtr : public pc::Component {
 public:
  static void Register(pc::ComponentRegistry& registry);

  // Positions in `audioSources`.
  static constexpr int kCoinSound = 0;   // a coin landing in the purse; never overlaps itself
  static constexpr int kCatchSound = 1;  // a fish reaching the character
  static constexpr int kInsectCatchSound = 2;
  static constexpr int kUnlockSound = 3;    // a shop, the net stand, a ladder or the boat opening
  static constexpr int kPurchaseSound = 4;  // an upgrade bought
  static constexpr int kChestSound = 5;
  static constexpr int kClimbSound = 6;   // starting up a ladder
  static constexpr int kSailSound = 7;    // the boat leaving
  static constexpr int kButtonSound = 8;  // any UI button pressed

  // Buzz lengths, in milliseconds: a light tick for each coin, a firmer one for an opening.
  static constexpr int kLightBuzz = 15;
  static constexpr int kFirmBuzz = 40;

  // A trip's tune fades out as the screen fades to black and the next fades in as it clears.
  static constexpr float kTuneFadeSeconds = 2.0f;
  // Music switched back on comes in this quickly: at once, without a click.
  static constexpr float kTuneResumeSeconds = 0.3f;

  std::vector<pc::Ref<pc::AudioSource>> audioSources;
  // One looping tune per island, in island order.
  std::vector<pc::Ref<pc::AudioSource>> musicSources;
  std::vector<std::string> audioClips;

  // The game's audio player (the game manager's), or nullptr in a scene without one.
  static AudioCtr* Shared();
  // One line for game code: plays a sound of the shared player and, when `buzzMilliseconds`
  // is above 0, buzzes too. Nothing without a shared player.
  static void Cue(int audioIndex, int buzzMilliseconds = 0);
  static void CueBuzz(int milliseconds);
  static void CueIslandTune(int island);
  static void CueTuneFadeOut();

  // The catch sounds and the rest restart on every call; a coin sound never overlaps or
  // restarts one already playing. Nothing while sound effects are off.
  void PlayAudio(int audioIndex);
  // The island's tune, fading in (and the last island's fading out if it still plays). The
  // tune already playing for that island goes on.
  void PlayIslandTune(int island);
  // The current tune dies away over the trip's fade; the next island's tune replaces it.
  void FadeOutTune();
  // Buzzes the player's device, when vibration is on. Light ticks come at most one each
  // kLightBuzzGap: a shop sells ten a second, and a phone buzzing for each feels like a fault.
  void Buzz(int milliseconds);
  static constexpr double kLightBuzzGap = 0.25;

  // The island whose tune is wanted now, or -1 before the first island.
  int TuneIsland() const { return tune_; }
  // Applies the settings now: what they turned off stops, music turned on comes back.
  void ApplySettings();

 protected:
  // The sources are resolved; the settings may not have been loaded yet (their load tells).
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  pc::AudioSource* TuneSource(int island);

  double lastLightBuzz_ = -1.0e9;  // game time of the last light tick
  int tune_ = -1;
  bool departing_ = false;  // the tune faded out for a trip, the next island not built yet
  Settings::Handle settingsListener_ = 0;
  pc::ButtonPresses::Handle buttonListener_ = 0;
  std::set<int> warned_;
};

}  // namespace Mgr
