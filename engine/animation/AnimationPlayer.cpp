/*
 * Plays clips on a model by blending per-clip states onto its parts. A play request finds or makes
 * the state for a clip, makes it the current one and sets the fade speed; events are then attached
 * to that current state. Advance fades the weights, moves each playing state's time while
 * collecting due events, and writes the blended pose. States and parts are kept once made, and
 * refer to each other by index because both vectors can grow. The due events are not called here
 * but handed to the caller, stamped with a generation that a later request outdates.
 */
#include "engine/animation/AnimationPlayer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace pc {
namespace {

// CurrentClip returns a reference, so the empty name needs an object that outlives the call.
const std::string kNoClip;

// Depth-first search of the descendants for a part named by a bare name.
Transform* FindDescendant(const Transform& from, std::string_view name) {
  // All direct children are compared before any is searched deeper, so a child of that name wins
  // over a grandchild under an earlier sibling.
  for (int i = 0; i < from.ChildCount(); ++i) {
    Transform* child = from.GetChild(i);
    if (child->Object().Name() == name) return child;
  }
  for (int i = 0; i < from.ChildCount(); ++i) {
    if (Transform* found = FindDescendant(*from.GetChild(i), name)) return found;
  }
  return nullptr;
}

}  // namespace

bool AnimationPlayer::State::Finished() const {
  // MoveTime holds a clip that does not loop at exactly its length, so the comparison becomes true
  // there. A state without a clip never counts as finished.
  return clip != nullptr && !clip->loop && time >= clip->length;
}

// ---------------------------------------------------------------- lifecycle

void AnimationPlayer::OnCreated() {
  if (auto* system = GetWorld().GetSystem<AnimationSystem>()) {
    for (const std::string& name : clips) system->Clips().Find(name);
  }
}

void AnimationPlayer::OnEnabled() {
  if (auto* system = GetWorld().GetSystem<AnimationSystem>()) system->Add(*this);
  // `current_` never returns to -1 after a request, so enabling the player again continues its old
  // states instead of restarting the default clip.
  if (current_ < 0 && !defaultClip.empty()) Play(defaultClip);
}

void AnimationPlayer::OnDisabled() {
  if (auto* system = GetWorld().GetSystem<AnimationSystem>()) system->Remove(*this);
}

// ---------------------------------------------------------------- playing

void AnimationPlayer::CrossFade(const std::string& clip, float fadeDuration) {
  // Events belong to a single request: callers add them again after every CrossFade, even when the
  // clip simply continues.
  ClearEvents();
  State* state = FindState(clip);
  if (state == nullptr) state = &MakeState(clip);
  // A state that is fading out is still playing, so requesting it again keeps its time and weight.
  // Only a stopped or finished one rewinds. The speed is left alone in both cases, so an earlier
  // SetSpeed still holds.
  if (!state->playing || state->Finished()) {
    state->playing = true;
    state->time = 0.0f;
    state->fresh = true;
  }
  // Stored as an index, since a later MakeState can reallocate `states_` and leave pointers
  // dangling.
  current_ = static_cast<int>(state - states_.data());
  if (fadeDuration > 0.0f) {
    // Weight per second: a fade of 0.25 seconds gives 4.
    fadeSpeed_ = 1.0f / fadeDuration;
    return;
  }
  // A cut: the requested state takes full weight now, and the others stop, so their next request
  // starts them from 0.
  fadeSpeed_ = 0.0f;
  for (State& other : states_) {
    other.weight = 0.0f;
    if (&other != state) other.playing = false;
  }
  state->weight = 1.0f;
}

void AnimationPlayer::SetSpeed(float speed) {
  assert(current_ >= 0 && "SetSpeed before any play request");
  // Speed is kept at 0 or above because MoveTime counts event passes for time that moves forward
  // only.
  if (current_ >= 0) states_[static_cast<size_t>(current_)].speed = std::max(0.0f, speed);
}

void AnimationPlayer::AddEvent(float normalizedTime, std::function<void()> action) {
  if (!action) return;
  AddEvent(normalizedTime, std::make_shared<const std::function<void()>>(std::move(action)));
}

void AnimationPlayer::AddEvent(float normalizedTime, ClipAction action) {
  assert(current_ >= 0 && "AddEvent before any play request");
  if (current_ < 0 || !action || !*action) return;
  states_[static_cast<size_t>(current_)].events.push_back(
      {std::clamp(normalizedTime, 0.0f, 1.0f), std::move(action)});
}

void AnimationPlayer::ClearEvents() {
  for (State& state : states_) state.events.clear();
  // Events already collected by an advance but not yet fired carry the old number, which lets the
  // AnimationSystem skip them.
  ++eventGeneration_;
}

// ---------------------------------------------------------------- reading

const std::string& AnimationPlayer::CurrentClip() const {
  return current_ >= 0 ? states_[static_cast<size_t>(current_)].name : kNoClip;
}

bool AnimationPlayer::IsPlaying(std::string_view clip) const {
  const State* state = FindState(clip);
  return state != nullptr && state->playing && !state->Finished();
}

float AnimationPlayer::StateWeight(std::string_view clip) const {
  const State* state = FindState(clip);
  return state != nullptr ? state->weight : 0.0f;
}

float AnimationPlayer::NormalizedTime(std::string_view clip) const {
  const State* state = FindState(clip);
  if (state == nullptr || state->clip == nullptr) return 0.0f;
  // FromJson refuses lengths that are not above 0, so this division holds for the clips it reads.
  return state->time / state->clip->length;
}

float AnimationPlayer::StateSpeed(std::string_view clip) const {
  const State* state = FindState(clip);
  return state != nullptr ? state->speed : 1.0f;
}

// The pointer is good only until MakeState adds another state.
AnimationPlayer::State* AnimationPlayer::FindState(std::string_view clip) {
  for (State& state : states_) {
    if (state.name == clip) return &state;
  }
  return nullptr;
}

const AnimationPlayer::State* AnimationPlayer::FindState(std::string_view clip) const {
  for (const State& state : states_) {
    if (state.name == clip) return &state;
  }
  return nullptr;
}

// ---------------------------------------------------------------- states and parts

AnimationPlayer::State& AnimationPlayer::MakeState(const std::string& clip) {
  // A state is stored even when no clip is found, so later requests for that name reuse it without
  // another lookup; it has no tracks to pose.
  State state;
  state.name = clip;
  if (auto* system = GetWorld().GetSystem<AnimationSystem>()) {
    state.clip = system->Clips().Find(clip);
  } else {
    Log::Warning("Animation player on \"" + Object().Path() +
                 "\": no animation system is installed; the clip \"" + clip + "\" plays nothing");
  }
  if (state.clip != nullptr) {
    // Keeps `trackParts` parallel to the clip's tracks, with -1 entries included, because Pose
    // reads both with the same index.
    for (const ClipTrack& track : state.clip->tracks) {
      state.trackParts.push_back(PartIndex(track.part));
    }
  }
  states_.push_back(std::move(state));
  return states_.back();
}

int AnimationPlayer::PartIndex(const std::string& path) {
  // A known path reuses its part, so the rest pose is taken once. Reading it again during playback
  // would take an animated pose for the rest pose and let offsets pile up.
  for (size_t i = 0; i < parts_.size(); ++i) {
    if (parts_[i].path == path) return static_cast<int>(i);
  }
  // A clip serves several models; a part one of them lacks (the female model has no rod)
  // is simply not moved.
  Transform* transform = ResolvePart(path);
  if (transform == nullptr) return -1;
  Part part;
  part.path = path;
  part.transform = transform;
  part.restPosition = transform->LocalPosition();
  part.restRotation = transform->LocalRotation();
  part.restScale = transform->LocalScale();
  parts_.push_back(std::move(part));
  return static_cast<int>(parts_.size() - 1);
}

Transform* AnimationPlayer::ResolvePart(const std::string& path) const {
  Transform& own = GetTransform();
  if (path.empty() || path == ".") return &own;
  // The exact path is tried first; only a name without a slash falls back to the search through
  // all descendants.
  if (Transform* found = own.Find(path)) return found;
  if (path.find('/') == std::string::npos) return FindDescendant(own, path);
  return nullptr;
}

// ---------------------------------------------------------------- advancing

void AnimationPlayer::Advance(float dt, std::vector<DueClipEvent>& due) {
  if (states_.empty()) return;
  // Fading comes first so that a state whose weight reaches 0 stops before it can move on or yield
  // events, and so that a new state already has some weight when posed.
  Fade(dt);
  for (State& state : states_) {
    if (state.playing) MoveTime(state, dt, due);
  }
  Pose();
}

void AnimationPlayer::Fade(float dt) {
  if (fadeSpeed_ <= 0.0f) return;
  // With a 0.25 second fade and dt = 0.05 the step is 0.2, so a full fade takes five advances.
  const float step = dt * fadeSpeed_;
  for (size_t i = 0; i < states_.size(); ++i) {
    State& state = states_[i];
    if (static_cast<int>(i) == current_) {
      state.weight = std::min(1.0f, state.weight + step);
      continue;
    }
    if (!state.playing) continue;
    state.weight = std::max(0.0f, state.weight - step);
    if (state.weight <= 0.0f) state.playing = false;
  }
}

void AnimationPlayer::MoveTime(State& state, float dt, std::vector<DueClipEvent>& due) {
  const bool fresh = state.fresh;
  state.fresh = false;
  if (state.clip == nullptr) return;
  const float length = state.clip->length;
  const float from = state.time;
  const float step = dt * state.speed;
  float to = from + step;
  // Holding the end makes a finished clip keep its last pose, and later advances then cover no
  // time.
  if (!state.clip->loop) to = std::min(to, length);

  for (const ClipEvent& event : state.events) {
    const float at = event.normalizedTime * length;
    int passes = 0;
    // For length 2, an event at 0.5, and time going from 1.8 to 4.6, this is floor(2.05) -
    // floor(0.65) = 2, for the passes at 2.5 and 4.5.
    if (state.clip->loop) {
      // Times at + k * length for whole k that lie in (from, to].
      passes = static_cast<int>(std::floor((to - at) / length) - std::floor((from - at) / length));
    } else if (from < at && at <= to) {
      // The start is excluded and the end included, so an event landing exactly on `to` fires now
      // and not again in the next advance.
      passes = 1;
    }
    // The open start of the range would miss an event at 0 on the first advance after a start.
    if (fresh && at <= 0.0f) ++passes;
    for (int i = 0; i < passes; ++i) {
      // Due events follow the order in which they were added to the state, not their times.
      due.push_back({Ref<AnimationPlayer>(this), eventGeneration_, event.action});
    }
  }
  // Brings the time back into the current pass: 4.6 in a clip of length 2 becomes 0.6.
  state.time = state.clip->loop ? std::fmod(to, length) : to;
}

void AnimationPlayer::Pose() {
  for (Part& part : parts_) {
    part.offset = Vec3(0.0f);
    // All zeros, not the identity: this is the start of a weighted sum.
    part.turn = Quat(0.0f, 0.0f, 0.0f, 0.0f);
    part.turnWeight = 0.0f;
    part.scaleFactor = Vec3(0.0f);
  }
  // Weights can add up to more than 1 for a moment (a state fading back in while another is
  // still full); scale them down then. Below 1 the rest pose fills the gap, so a first clip
  // grows out of the model's rest pose instead of snapping.
  float total = 0.0f;
  for (const State& state : states_) {
    if (state.playing && state.clip != nullptr) total += state.weight;
  }
  // Weights of 1 and 0.5 add up to 1.5 and are blended as about 0.67 and 0.33.
  const float norm = total > 1.0f ? 1.0f / total : 1.0f;

  for (const State& state : states_) {
    if (!state.playing || state.clip == nullptr || state.weight <= 0.0f) continue;
    const float w = state.weight * norm;
    // A wrap length of 0 tells Sample to hold the first and last keys instead of running back to
    // the start.
    const float wrap = state.clip->loop ? state.clip->length : 0.0f;
    for (size_t t = 0; t < state.clip->tracks.size(); ++t) {
      const int index = state.trackParts[t];
      if (index < 0) continue;
      Part& part = parts_[static_cast<size_t>(index)];
      const ClipTrack& track = state.clip->tracks[t];
      const Vec3 value = track.Sample(state.time, wrap);
      switch (track.property) {
        case ClipProperty::Position:
          part.offset += value * w;
          break;
        case ClipProperty::Rotation: {
          Quat q = QuatFromEuler(value);
          if (q.w < 0.0f) q = -q;  // keep every turn on the identity's side before summing
          part.turn += q * w;
          part.turnWeight += w;
          break;
        }
        case ClipProperty::Scale:
          // Sums the distance from 1, so a missing weight leaves the rest scale: a value of 1.5 at
          // weight 0.5 adds 0.25 and gives 1.25 times the rest scale.
          part.scaleFactor += (value - Vec3(1.0f)) * w;
          break;
      }
    }
  }

  // Every known part is written on each advance, even if no playing state moves it, which returns
  // it to its rest pose. Local poses set elsewhere on these parts are overwritten.
  for (Part& part : parts_) {
    Transform* transform = part.transform.Get();
    if (transform == nullptr) continue;
    // Fills the missing weight with the identity turn. Without it, normalizing would stretch a
    // turn of weight 0.3 back to its full angle. Several rotation tracks on one part can exceed 1,
    // hence the max.
    Quat turn = part.turn + Quat(1.0f, 0.0f, 0.0f, 0.0f) * std::max(0.0f, 1.0f - part.turnWeight);
    transform->SetLocalPosition(part.restPosition + part.offset);
    // The blended turn is on the right of the product, so it acts in the part's rest orientation.
    transform->SetLocalRotation(part.restRotation * glm::normalize(turn));
    transform->SetLocalScale(part.restScale * (Vec3(1.0f) + part.scaleFactor));
  }
}

}  // namespace pc
