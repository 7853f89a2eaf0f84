/*
 * Turns the character's area and ladder events into clips on two models. The event handlers mostly
 * set flags, and OnFrame acts on them while the joystick is at rest: it asks again each frame for
 * the fishing, catching or climbing clip whose flag is set. Moving the stick starts the run clip
 * instead but leaves the flags alone, so the work resumes when the character stops. Events placed
 * on the first model's clips send the messages that report a catch. The first player in the list
 * is the male model and the second the female one.
 */
#include "game/gameplay/CharacterAnimatorCtr.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/ParameterAnimator.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/motion/Walker.h"
#include "engine/motion/WalkerMover.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Joystick.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/InsectNet.h"
#include "game/managers/AudioCtr.h"
#include "game/messaging/MsgRegisterName.h"

namespace Pebblecove::GameLogic {

using Msg::MsgDispatcher;
using Msg::MsgRegisterName;

pc::Quat CharacterAnimatorCtr::GetLookAt(pc::Vec3 ori, pc::Vec3 targetPoint) {
  const pc::Vec3 along = targetPoint - ori;
  // Two points this close give no direction, and normalizing a zero vector would divide by zero,
  // so the identity rotation is returned.
  if (glm::length(along) < 1e-6f) return pc::Quat(1.0f, 0.0f, 0.0f, 0.0f);
  // Our forward is +Z: glm's look-at quaternion looks down -Z, so look away from the point.
  return glm::quatLookAtLH(glm::normalize(along), pc::Vec3(0.0f, 1.0f, 0.0f));
}

// --- start and stop

void CharacterAnimatorCtr::OnStarted() {
  PlayAll(idle);
  CharacterCtr* character = characterCtr.Get();
  if (character == nullptr) return;
  pc::Ref<CharacterAnimatorCtr> self(this);
  // The character may hold these callbacks longer than this component lives, so each one checks
  // the reference before calling. The variadic arguments let one wrapper serve handlers with an
  // area parameter and handlers without.
  auto guard = [self](auto method) {
    return [self, method](auto... args) {
      if (self) (self.Get()->*method)(args...);
    };
  };
  // OnDisabled removes these ids by position, 0 to 6, so a change of order or a new entry must be
  // made in both places.
  subscriptions_ = {
      character->OnFishPond.Add(guard(&CharacterAnimatorCtr::OnFishPond)),
      character->OnGlassLand.Add(guard(&CharacterAnimatorCtr::OnGlassLand)),
      character->OnLadder.Add(guard(&CharacterAnimatorCtr::OnLadder)),
      character->OnExitArea.Add(guard(&CharacterAnimatorCtr::OnExitArea)),
      character->OnLadderExitEnter.Add(guard(&CharacterAnimatorCtr::OnLadderExitEnter)),
      character->OnLadderExitExit.Add(guard(&CharacterAnimatorCtr::OnLadderExitExit)),
      character->OnResourcesFished.Add(guard(&CharacterAnimatorCtr::OnResourcesFished)),
  };
  subscribed_ = true;
  moveJoystick = character->moveJoystick;
}

void CharacterAnimatorCtr::OnDisabled() {
  CharacterCtr* character = characterCtr.Get();
  // Without a finished OnStarted the id vector is empty, and indexing it below would read past its
  // end.
  if (!subscribed_ || character == nullptr) return;
  character->OnFishPond.Remove(subscriptions_[0]);
  character->OnGlassLand.Remove(subscriptions_[1]);
  character->OnLadder.Remove(subscriptions_[2]);
  character->OnExitArea.Remove(subscriptions_[3]);
  character->OnLadderExitEnter.Remove(subscriptions_[4]);
  character->OnLadderExitExit.Remove(subscriptions_[5]);
  character->OnResourcesFished.Remove(subscriptions_[6]);
  subscribed_ = false;
}

// --- every frame

bool CharacterAnimatorCtr::Moving() const {
  // Without a joystick the character counts as standing. The comparison with zero is exact, so the
  // slightest push counts as moving.
  if (!moveJoystick) return false;
  const pc::Vec2 direction = moveJoystick->Direction();
  return direction.x != 0.0f || direction.y != 0.0f;
}

void CharacterAnimatorCtr::OnFrame() {
  if (Moving()) {
    // The run clip is requested once, on the change from standing to moving; later moving frames
    // stop here.
    if (isRun) return;
    SetRodFishing(false);
    PlayRun();
    isRun = true;
    return;
  }
  // Runs in every standing frame, so PlayFishing and PlayInsecting must bear being repeated. In
  // the first frame after a run, idle is requested last, below; from the next frame on the work
  // clip is requested alone.
  if (isFishing) PlayFishing();
  if (isInsecring) PlayInsecting();
  if (isClimb) PlayClimb();
  if (isRun) {
    PlayIdle();
    isRun = false;
  }
}

// --- clips

void CharacterAnimatorCtr::PlayAll(const std::string& clip) {
  for (const auto& player : animationPlayers) {
    if (player) player->CrossFade(clip, kFade);
  }
}

void CharacterAnimatorCtr::PlayIdle() { PlayAll(idle); }

void CharacterAnimatorCtr::PlayClimb() { PlayAll(climb); }

void CharacterAnimatorCtr::PlayRun() {
  // The two models use different run clips and are addressed by index, so with fewer than two
  // players nothing is played.
  if (animationPlayers.size() < 2) return;
  if (pc::AnimationPlayer* male = animationPlayers[0].Get()) {
    male->CrossFade(run, kFade);
    male->SetSpeed(kMaleRunSpeed);
  }
  if (pc::AnimationPlayer* female = animationPlayers[1].Get()) female->CrossFade(womanRun, kFade);
}

void CharacterAnimatorCtr::FaceCloseArea() {
  // closeArea still names the last area after the character leaves; it is the cleared flags that
  // stop this from being called.
  if (!closeArea) return;
  pc::Transform* modelRoot = GetTransform().Find("ModelRoot");
  if (modelRoot == nullptr) return;
  // Turned about the vertical only: the area's middle lies a little below or above the model
  // (and right under it where the character stands at the middle), and a look at it would tip
  // the model, and the jars on its back, over.
  pc::Vec3 middle = closeArea->GetTransform().Position();
  // With equal heights the direction is level and never parallel to the up vector, which would
  // leave the look rotation undefined. Standing exactly on the middle gives the identity rotation,
  // not the current one.
  middle.y = modelRoot->Position().y;
  modelRoot->SetRotation(GetLookAt(modelRoot->Position(), middle));
}

void CharacterAnimatorCtr::PlayFishing() {
  CharacterCtr* character = characterCtr.Get();
  if (character == nullptr || animationPlayers.size() < 2) return;
  // The man's rod appears here, once he stands still; the woman's is already shown by OnFishPond
  // on arrival.
  if (!character->isWoman && character->fishingrod) character->fishingrod->SetActive(true);
  FaceCloseArea();
  // Made once and shared, so that the repeated requests hand over the same action instead of
  // building a new one each frame.
  if (!fishingEvent_) {
    pc::Ref<CharacterAnimatorCtr> self(this);
    fishingEvent_ = std::make_shared<const std::function<void()>>([self] {
      if (self) MsgDispatcher::SendLogicMsg(self.Get(), MsgRegisterName::OnFishing);
    });
  }
  if (pc::AnimationPlayer* male = animationPlayers[0].Get()) {
    male->CrossFade(fishing, kFade);
    // Only the male player carries the event, though both models play the clip; on both, each
    // cycle would send OnFishing twice.
    male->AddEvent(kFishingEvent, fishingEvent_);
  }
  if (pc::AnimationPlayer* female = animationPlayers[1].Get()) female->CrossFade(fishing, kFade);
  SetRodFishing(true);
}

void CharacterAnimatorCtr::PlayInsecting() {
  CharacterCtr* character = characterCtr.Get();
  if (character == nullptr || animationPlayers.size() < 2) return;
  // Follows the same pattern as PlayFishing: the man's net comes out here, the woman's in
  // OnGlassLand, and the event sits on the male player alone.
  if (!character->isWoman) SetNetModel(true);
  FaceCloseArea();
  if (!insectingEvent_) {
    pc::Ref<CharacterAnimatorCtr> self(this);
    insectingEvent_ = std::make_shared<const std::function<void()>>([self] {
      if (self) MsgDispatcher::SendLogicMsg(self.Get(), MsgRegisterName::OnInsecting);
    });
  }
  if (pc::AnimationPlayer* male = animationPlayers[0].Get()) {
    male->CrossFade(Insecring, kFade);
    male->AddEvent(kInsectingEvent, insectingEvent_);
  }
  if (pc::AnimationPlayer* female = animationPlayers[1].Get()) female->CrossFade(Insecring, kFade);
}

// --- tools

void CharacterAnimatorCtr::SetRodFishing(bool fishingNow) {
  CharacterCtr* character = characterCtr.Get();
  if (character == nullptr || !character->fishingrod) return;
  if (auto* rod = character->fishingrod->GetComponent<pc::ParameterAnimator>()) {
    rod->SetBool("isFishing", fishingNow);
  }
}

void CharacterAnimatorCtr::SetNetModel(bool shown) {
  CharacterCtr* character = characterCtr.Get();
  if (character == nullptr || !character->insectNet) return;
  // Only the model child is switched; the net object itself stays active.
  if (pc::Transform* net = character->insectNet->GetTransform().Find("BugnetGO")) {
    net->Object().SetActive(shown);
  }
}

void CharacterAnimatorCtr::HideSceneObject() {
  CharacterCtr* character = characterCtr.Get();
  if (character != nullptr && character->fishingrod) character->fishingrod->SetActive(false);
  SetNetModel(false);
  // The flags have to go along with the tools: with isFishing still set, the next standing frame
  // would call PlayFishing and bring the man's rod back.
  isFishing = false;
  isInsecring = false;
}

// --- the character's lists

void CharacterAnimatorCtr::OnFishPond(pc::SceneObject* go) {
  closeArea = go;
  SetNetModel(false);
  CharacterCtr* character = characterCtr.Get();
  if (character != nullptr && character->isWoman && character->fishingrod) {
    character->fishingrod->SetActive(true);
  }
  // Starts no clip itself; OnFrame does so in the first frame the stick is at rest.
  isFishing = true;
}

void CharacterAnimatorCtr::OnGlassLand(pc::SceneObject* go) {
  closeArea = go;
  CharacterCtr* character = characterCtr.Get();
  if (character != nullptr && character->fishingrod && character->fishingrod->ActiveInHierarchy()) {
    character->fishingrod->SetActive(false);
  }
  if (character != nullptr && character->isWoman) SetNetModel(true);
  isInsecring = true;
}

void CharacterAnimatorCtr::OnLadder() {
  PlayClimb();
  Mgr::AudioCtr::Cue(Mgr::AudioCtr::kClimbSound);
  // Walking and physics stay off for the whole climb, so that neither moves the body while it is
  // on the ladder. OnLadderExitEnter leaves them off; OnLadderExitExit turns all three back.
  if (auto* mover = GetComponent<pc::WalkerMover>()) mover->SetEnabled(false);
  if (auto* walker = GetComponent<pc::Walker>()) walker->SetEnabled(false);
  if (auto* body = GetComponent<pc::RigidBody>()) body->isKinematic = true;
  isClimb = true;
}

void CharacterAnimatorCtr::OnLadderExitEnter() {
  PlayAll(climb2);
  // Were isClimb left set, OnFrame would ask for the climb clip again in the next standing frame
  // and cut climb2 short.
  isClimb = false;
}

void CharacterAnimatorCtr::OnLadderExitExit() {
  if (Moving()) {
    PlayRun();
  } else {
    PlayIdle();
  }
  if (auto* mover = GetComponent<pc::WalkerMover>()) mover->SetEnabled(true);
  if (auto* walker = GetComponent<pc::Walker>()) walker->SetEnabled(true);
  if (auto* body = GetComponent<pc::RigidBody>()) body->isKinematic = false;
}

void CharacterAnimatorCtr::OnExitArea() {
  HideSceneObject();
  PlayRun();
}

void CharacterAnimatorCtr::OnResourcesFished() {
  HideSceneObject();
  // Idle is requested here because OnFrame asks for it only on the change from running to
  // standing, and the character may have been standing all along.
  PlayIdle();
}

void CharacterAnimatorCtr::Register(pc::ComponentRegistry& r) {
  r.Register<CharacterAnimatorCtr>("CharacterAnimatorCtr")
      .Field("animationPlayers", &CharacterAnimatorCtr::animationPlayers)
      .Field("characterCtr", &CharacterAnimatorCtr::characterCtr)
      .Field("idle", &CharacterAnimatorCtr::idle)
      .Field("run", &CharacterAnimatorCtr::run)
      .Field("fishing", &CharacterAnimatorCtr::fishing)
      .Field("womanRun", &CharacterAnimatorCtr::womanRun)
      .Field("climb", &CharacterAnimatorCtr::climb)
      .Field("climb2", &CharacterAnimatorCtr::climb2)
      .Field("Insecring", &CharacterAnimatorCtr::Insecring);
}

}  // namespace Pebblecove::GameLogic
