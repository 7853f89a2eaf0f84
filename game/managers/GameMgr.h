#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Pebblecove::GameLogic {
class Arrow;
}

namespace Mgr {

class AudioCtr;

// Scene manager that boots the game's second scene and runs delayed calls; also holds a
// few references that several parts of the game share.
class GameMgr : public pc::Component {
 public:
  static GameMgr* Instance() { return instance_.Get(); }

  pc::Ref<Pebblecove::GameLogic::Arrow> arrow;
  float camMoveSpeed = 0.0f;
  pc::Ref<AudioCtr> audioCtr;

  // Runs `action` once after `timer` seconds of game time; never within this call, even for
  // 0. Requests are independent and stop with the game manager's object.
  void DelayExeIEnumerator(float timer, std::function<void()> action);

 protected:
  void OnCreated() override;

 private:
  static inline pc::Ref<GameMgr> instance_;
};

}  // namespace Mgr
