#pragma once

#include <string>
#include <vector>

#include "engine/animation/AnimationPlayer.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/messaging/MsgDispatcher.h"

namespace pc {
class ComponentRegistry;
class AnimationPlayer;
class Joystick;
}  // namespace pc

namespace Pebblecove::GameLogic {

class CharacterCtr;

// Plays the character's clips on both models, shows the rod and the net, turns the models
// towards the pond or grassland being worked, and closes the catch loop: the fishing and
// catching clips send "OnFishing" and "OnInsecting" from their events.
class CharacterAnimatorCtr : public pc::Component, public Msg::IMsgSender {
 public:
  static void Register(pc::ComponentRegistry& registry);

  static constexpr float kFade = 0.25f;
  static constexpr float kFishingEvent = 0.8f;
  static constexpr float kInsectingEvent = 0.25f;
  static constexpr float kMaleRunSpeed = 0.6f;

  CharacterAnimatorCtr() { UseHooks(pc::kFrameHook); }

  std::vector<pc::Ref<pc::AnimationPlayer>> animationPlayers;
  pc::Ref<CharacterCtr> characterCtr;
  std::string idle = "idle";
  std::string run = "run";
  std::string fishing = "fishing";
  std::string womanRun = "womanRun";
  std::string climb = "climb";
  std::string climb2 = "climb2";
  std::string Insecring = "Insecring";

  // The rotation that looks along `targetPoint` - `ori` with world up.
  static pc::Quat GetLookAt(pc::Vec3 ori, pc::Vec3 targetPoint);

  bool IsFishing() const { return isFishing; }
  bool IsInsecring() const { return isInsecring; }
  bool IsClimb() const { return isClimb; }

 protected:
  // The character has started: plays idle and subscribes to the character's lists.
  void OnStarted() override;
  void OnDisabled() override;
  void OnFrame() override;

 private:
  void PlayAll(const std::string& clip);
  void PlayIdle();
  void PlayRun();
  void PlayFishing();
  void PlayInsecting();
  void PlayClimb();
  void FaceCloseArea();
  void SetRodFishing(bool fishingNow);
  void HideSceneObject();
  void SetNetModel(bool shown);
  bool Moving() const;

  void OnFishPond(pc::SceneObject* go);
  void OnGlassLand(pc::SceneObject* go);
  void OnLadder();
  void OnLadderExitEnter();
  void OnLadderExitExit();
  void OnExitArea();
  void OnResourcesFished();

  bool isRun = false;
  bool isFishing = false;
  bool isInsecring = false;
  bool isClimb = false;
  pc::Ref<pc::Joystick> moveJoystick;
  pc::Ref<pc::SceneObject> closeArea;
  std::vector<int> subscriptions_;  // ids in the character's lists, in subscription order
  // The clip events re-armed with every request, made once.
  pc::ClipAction fishingEvent_;
  pc::ClipAction insectingEvent_;
  bool subscribed_ = false;
};

}  // namespace Pebblecove::GameLogic
