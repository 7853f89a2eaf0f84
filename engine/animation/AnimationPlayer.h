#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace pc {

class AnimationPlayer;

// What a clip event calls. Shared and never changed once made, so a request that re-arms the
// same event every frame hands it over without copying the callable.
using ClipAction = std::shared_ptr<const std::function<void()>>;

// A clip event that came due during an advance; fired by the AnimationSystem after every
// player has advanced, and only if the player is still there and has had no play request
// since (a request clears every event of the player).
struct DueClipEvent {
  Ref<AnimationPlayer> player;
  uint64_t generation = 0;
  ClipAction action;
};

// Plays clips on one character model: the parts below its object, found by the tracks'
// paths. Each clip played gets a state (time, weight, speed, events); requests cross-fade
// between states at a fixed speed, and the parts take the weighted blend of the states.
class AnimationPlayer : public Component {
 public:
  // --- scene data
  std::vector<std::string> clips;  // read when the player is created, so bad files warn early
  std::string defaultClip;         // played at once when enabled with nothing playing

  // --- playing
  // Fades `clip` in so that a full fade from 0 to 1 takes `fadeDuration` seconds; every
  // other state fades out at the same speed and stops at 0. A clip that is still playing
  // continues where it is. Clears the events of every state of this player.
  void CrossFade(const std::string& clip, float fadeDuration);
  void Play(const std::string& clip) { CrossFade(clip, 0.0f); }
  // Speed of the played state (the last one requested); 1 is the clip's own pace.
  void SetSpeed(float speed);
  // Calls `action` each time the played state's playback passes `normalizedTime` (0..1 of
  // the clip's length): once per pass of a looping clip, once on a clip that does not loop.
  void AddEvent(float normalizedTime, std::function<void()> action);
  // The same with an action made once (see ClipAction).
  void AddEvent(float normalizedTime, ClipAction action);

  // --- reading
  // The clip last requested, "" before any request.
  const std::string& CurrentClip() const;
  // Fading in, full, or fading out, and not a clip that has run to its end.
  bool IsPlaying(std::string_view clip) const;
  float StateWeight(std::string_view clip) const;
  // Position in the current pass, 0..1 (1 only at the end of a clip that does not loop).
  float NormalizedTime(std::string_view clip) const;
  float StateSpeed(std::string_view clip) const;

  // --- driven by the AnimationSystem
  // Fades, moves time, poses the parts, and appends the events that came due.
  void Advance(float dt, std::vector<DueClipEvent>& due);
  uint64_t EventGeneration() const { return eventGeneration_; }

 protected:
  // Created: the model's parts exist; listed clips are read.
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  struct ClipEvent {
    float normalizedTime = 0.0f;
    ClipAction action;
  };
  struct State {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // null: unknown or broken, poses nothing
    std::vector<int> trackParts;                // index into parts_ per track, -1 if absent
    float time = 0.0f;                          // seconds into the current pass
    float weight = 0.0f;
    float speed = 1.0f;
    bool playing = false;
    bool fresh = false;  // (re)started and not advanced yet: an event at 0 is still ahead
    std::vector<ClipEvent> events;

    bool Finished() const;
  };
  // A part some clip moves, with the pose it had when first touched.
  struct Part {
    std::string path;
    Ref<Transform> transform;
    Vec3 restPosition{0.0f};
    Quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 restScale{1.0f};
    // Blend accumulators of one advance.
    Vec3 offset{0.0f};
    Quat turn{0.0f, 0.0f, 0.0f, 0.0f};
    float turnWeight = 0.0f;
    Vec3 scaleFactor{0.0f};
  };

  State* FindState(std::string_view clip);
  const State* FindState(std::string_view clip) const;
  State& MakeState(const std::string& clip);
  int PartIndex(const std::string& path);
  Transform* ResolvePart(const std::string& path) const;
  void ClearEvents();
  void Fade(float dt);
  void MoveTime(State& state, float dt, std::vector<DueClipEvent>& due);
  void Pose();

  std::vector<State> states_;
  std::vector<Part> parts_;
  int current_ = -1;
  float fadeSpeed_ = 0.0f;  // weight per second; 0 means the last request cut at once
  uint64_t eventGeneration_ = 0;
};

}  // namespace pc
