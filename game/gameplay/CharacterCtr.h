#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/common/GameEnums.h"
#include "game/gameplay/CharacterData.h"
#include "game/messaging/MsgDispatcher.h"

namespace pc {
class ComponentRegistry;
class CapsuleCollider;
class Collider;
class Joystick;
class RigidBody;
class Walker;
class WalkerMover;
}  // namespace pc

namespace Pebblecove::GameLogic {

class BackPack;
class FishPocket;
class InsectNet;
namespace UI {
class CharacterDataPanel;
}

// A list of subscribers that areas invoke and the animation controller listens on. Entries
// are owned by their subscribers, who remove them when they go. Invoking calls those listed
// when it began that are still listed at their turn, so a subscriber may unsubscribe (itself
// or another) or subscribe from inside its call; it copies nothing, as the ponds invoke every
// physics step. Entries sit in a deque, which never moves one while others are added, and one
// removed during an invoke is only taken out once no invoke is running.
template <class... Args>
class CallbackList {
 public:
  using Callback = std::function<void(Args...)>;

  int Add(Callback callback) {
    entries_.push_back({nextId_, std::move(callback)});
    return nextId_++;
  }
  void Remove(int id) {
    if (invoking_ == 0) {
      std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
      return;
    }
    for (Entry& e : entries_) {
      if (e.id == id && e.listed) {
        e.listed = false;
        ++unlisted_;
      }
    }
  }
  bool HasSubscriber() const { return entries_.size() > unlisted_; }
  void Invoke(Args... args) const {
    ++invoking_;
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
      const Entry& entry = entries_[i];
      if (entry.listed) entry.callback(args...);
    }
    if (--invoking_ == 0 && unlisted_ > 0) {
      std::erase_if(entries_, [](const Entry& e) { return !e.listed; });
      unlisted_ = 0;
    }
  }

 private:
  struct Entry {
    int id = 0;
    Callback callback;
    bool listed = true;
  };
  // Invoke is a const call that may end with taking out what was removed during it.
  mutable std::deque<Entry> entries_;
  mutable int invoking_ = 0;
  mutable size_t unlisted_ = 0;
  int nextId_ = 1;
};

// The player character's hub: the purse, the carriers and carry mode, trigger routing to
// areas, the camera showcase, and the reset for the next island.
class CharacterCtr : public pc::Component, public Msg::IMsgReceiver, public Msg::IMsgSender {
 public:
  static void Register(pc::ComponentRegistry& registry);

  CharacterCtr() { UseHooks(pc::kFrameHook); }

  std::unique_ptr<CharacterData> characterData;
  pc::Ref<pc::Transform> characterCamera;
  pc::Ref<pc::Transform> characterCamera2;
  pc::Ref<pc::Transform> camreaPos;
  pc::Ref<FishPocket> fishPocket;
  pc::Ref<InsectNet> insectNet;
  pc::Ref<BackPack> backPack;
  bool isHasInsectNet = false;
  pc::Ref<pc::SceneObject> fishingrod;

  CallbackList<pc::SceneObject*> OnFishPond;
  CallbackList<pc::SceneObject*> OnGlassLand;
  CallbackList<> OnLadder;
  CallbackList<> OnExitArea;
  CallbackList<> OnLadderExitEnter;
  CallbackList<> OnLadderExitExit;
  CallbackList<> OnResourcesFished;

  pc::Vec3 orgPos{0.0f};
  pc::Ref<pc::Joystick> moveJoystick;
  pc::Ref<pc::SceneObject> man;
  pc::Ref<pc::SceneObject> woman;
  pc::Ref<pc::Transform> coinPoint;
  CarryType carryType = CarryType::Creel;
  bool isWoman = false;
  // The journey round the islands: its ending has been seen (the player pressed on from the
  // win panel), and the trips taken. The coins earned on it are counted in the purse.
  bool isJourneyComplete = false;
  int32_t islandsSailed = 0;

  void ChangedCarryType();
  void ChangeCharacter();
  bool IsMove() const;
  // Where a coin paid into a locked place sets off: the coin point, else above the character.
  pc::Vec3 PaidCoinStart() const;
  // Game time played since the save was fresh, this run included.
  float JourneySeconds() const;
  // Flies the second camera to `target`'s "MoveCameraPos" and back; 3 s in all. Asked for
  // while another showcase runs, it waits and starts once control has been handed back.
  void MovecharacterCamera(pc::Transform* target, std::function<void()> callback);
  bool IsShowingCamera() const { return cameraBusy_; }
  int CameraShowsWaiting() const;

  pc::Walker* WalkerController() const { return walkerController.Get(); }
  pc::WalkerMover* Mover() const { return mover.Get(); }

 protected:
  // Looks up the movement parts, remembers the start point, sets carry mode and model.
  void OnCreated() override;
  // Every object of the scene exists: restores the purse and the net from the save.
  void OnStarted() override;
  void OnFrame() override;
  void OnContactBegin(pc::Collider& other) override;
  void OnContactPersist(pc::Collider& other) override;
  void OnContactEnd(pc::Collider& other) override;
  void OnApplicationQuit() override;
  void OnDestroyed() override;

 private:
  void GoNextIsland(const Msg::MsgArgs& args);
  void MinusCoinAmount(const Msg::MsgArgs& args);
  void GetInsectNet(const Msg::MsgArgs& args);
  void ShowModel(bool male);
  UI::CharacterDataPanel* StatusPanel() const;
  void SetMovement(bool on);
  void StartCameraShow(pc::Transform& target, std::function<void()> callback);
  void CameraShowEnded();

  struct CameraRequest {
    pc::Ref<pc::Transform> target;
    std::function<void()> callback;
  };

  pc::Ref<pc::Walker> walkerController;
  pc::Ref<pc::WalkerMover> mover;
  bool cameraBusy_ = false;
  float journeySecondsBefore_ = 0.0f;  // played in earlier runs
  double journeyStartedAt_ = 0.0;      // game time when this run's play began
  std::deque<CameraRequest> cameraQueue_;
};

}  // namespace Pebblecove::GameLogic
