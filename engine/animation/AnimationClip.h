#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace pc {

// What a track moves on its part. Values are relative to the part's rest pose (its pose when
// a player first touched it), so one clip fits every model whose parts carry the same names:
// a position is an offset, a rotation is Euler degrees turned on top of the rest rotation,
// a scale multiplies the rest scale.
enum class ClipProperty { Position, Rotation, Scale };

// Linear, or smooth: eased in and out at every key, so a pose rests a moment at each key.
enum class ClipInterpolation { Linear, Smooth };

struct ClipKey {
  float time = 0.0f;  // seconds from the clip's start
  Vec3 value{0.0f};
};

struct ClipTrack {
  // Relative path from the player's object ("Body/ArmL"); a bare name also finds a deeper
  // descendant of that name, and "" is the player's own object.
  std::string part;
  ClipProperty property = ClipProperty::Rotation;
  ClipInterpolation interpolation = ClipInterpolation::Linear;
  std::vector<ClipKey> keys;  // at least one, in time order

  // `wrapLength` > 0 (looping clips): after the last key the value runs back to the first
  // key, reached again at `wrapLength` + its time.
  Vec3 Sample(float time, float wrapLength) const;
};

// A clip of keyframes for a model's parts. Clips are content: one JSON file per clip,
// "Resources/Clips/<name>.json":
//   {"length": 2.0, "loop": true,
//    "tracks": [{"part": "Head", "property": "rotation", "interpolation": "smooth",
//                "keys": [[0, [0, 0, 0]], [1, [8, 0, 0]], [2, [0, 0, 0]]]}]}
struct AnimationClip {
  std::string name;
  float length = 1.0f;  // seconds, > 0
  bool loop = false;
  std::vector<ClipTrack> tracks;

  // nullopt with `error` set to the JSON path and what is wrong with it.
  static std::optional<AnimationClip> FromJson(std::string name, const nlohmann::json& json,
                                               std::string* error);
};

}  // namespace pc
