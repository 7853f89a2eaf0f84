#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace pc {
class ComponentRegistry;
}

namespace Mgr {

class AudioCtr;

// Scene manager that boots the game's second scene and runs delayed calls; also holds a
// few references that several parts of the game share.
class GameMgr : public pc::Component {
 public:
  static void Register(pc::ComponentRegistry& registry);

  static GameMgr* Instance() { return instance_.Get(); }

  // The guide arrow, set by the arrow when it starts. The boat hides it on departure and needs
  // nothing of it but its object, so it is held as a plain component.
  pc::Ref<pc::Component> arrow;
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
