/*
 * Turns clip JSON into an AnimationClip and samples its tracks at a given time. FromJson checks
 * the top-level fields and hands each track to a ClipReader, which validates while it fills the
 * track. The first problem writes its path and message to the caller's error string, and the
 * failure travels back up until FromJson returns nullopt. Sample relies on what reading enforced,
 * keys in time order within the clip's length: it picks the two keys around the time, or the wrap
 * segment of a loop, and Blend interpolates between them.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

using nlohmann::json;

// Collects the first problem found while reading a clip, with its JSON path.
struct ClipReader {
  // May be null: reading then fails just the same, only without a message.
  std::string* error;

  // Returns false in every case, so a reader can report and leave in one statement.
  bool Fail(const std::string& path, const std::string& what) {
    if (error != nullptr) *error = path + ": " + what;
    return false;
  }

  // On failure `out` may already hold the leading numbers, so callers must drop the result, as
  // FromJson does by returning nullopt.
  bool ReadVec3(const json& j, const std::string& path, Vec3* out) {
    if (!j.is_array() || j.size() != 3) return Fail(path, "expected an array of 3 numbers");
    for (size_t i = 0; i < 3; ++i) {
      if (!j[i].is_number()) return Fail(path, "expected an array of 3 numbers");
      (*out)[static_cast<int>(i)] = j[i].get<float>();
    }
    return true;
  }

  bool ReadProperty(const json& j, const std::string& path, ClipProperty* out) {
    // A value that is not a string becomes an empty name and ends in the same error as an unknown
    // word.
    const std::string name = j.is_string() ? j.get<std::string>() : "";
    if (name == "position")
      *out = ClipProperty::Position;
    else if (name == "rotation")
      *out = ClipProperty::Rotation;
    else if (name == "scale")
      *out = ClipProperty::Scale;
    else
      return Fail(path, "expected \"position\", \"rotation\" or \"scale\"");
    return true;
  }

  bool ReadInterpolation(const json& j, const std::string& path, ClipInterpolation* out) {
    const std::string name = j.is_string() ? j.get<std::string>() : "";
    if (name == "linear")
      *out = ClipInterpolation::Linear;
    else if (name == "smooth")
      *out = ClipInterpolation::Smooth;
    else
      return Fail(path, "expected \"linear\" or \"smooth\"");
    return true;
  }

  bool ReadKeys(const json& j, const std::string& path, float length, ClipTrack* track) {
    if (!j.is_array() || j.empty()) return Fail(path, "expected a list of [time, [x, y, z]] keys");
    for (size_t i = 0; i < j.size(); ++i) {
      const std::string at = path + "[" + std::to_string(i) + "]";
      const json& key = j[i];
      if (!key.is_array() || key.size() != 2 || !key[0].is_number()) {
        return Fail(at, "expected [time, [x, y, z]]");
      }
      ClipKey out;
      out.time = key[0].get<float>();
      if (!ReadVec3(key[1], at + "[1]", &out.value)) return false;
      // Both ends are allowed: a key may sit exactly at 0 or at the clip's length.
      if (out.time < 0.0f || out.time > length) {
        return Fail(at, "key time " + std::to_string(out.time) + " is outside the clip's length");
      }
      // Equal times pass, which lets a track jump. With keys at 0, 1, 1 and 2, sampling at time 1
      // gives the second of the two keys at 1.
      if (!track->keys.empty() && out.time < track->keys.back().time) {
        return Fail(at, "keys must be in time order");
      }
      track->keys.push_back(out);
    }
    return true;
  }

  bool ReadTrack(const json& j, const std::string& path, float length, ClipTrack* track) {
    if (!j.is_object()) return Fail(path, "expected a track object");
    for (const auto& [field, value] : j.items()) {
      // Unknown fields are errors so that a misspelt "interpolation" is reported instead of
      // silently leaving the track linear.
      if (field != "part" && field != "property" && field != "interpolation" && field != "keys") {
        return Fail(path + "." + field, "unknown track field");
      }
    }
    if (!j.contains("part") || !j["part"].is_string()) {
      return Fail(path + ".part", "expected the part's path as a string");
    }
    track->part = j["part"].get<std::string>();
    if (!j.contains("property")) return Fail(path + ".property", "missing");
    if (!ReadProperty(j["property"], path + ".property", &track->property)) return false;
    if (j.contains("interpolation") &&
        !ReadInterpolation(j["interpolation"], path + ".interpolation", &track->interpolation)) {
      return false;
    }
    if (!j.contains("keys")) return Fail(path + ".keys", "missing");
    return ReadKeys(j["keys"], path + ".keys", length, track);
  }
};

// `bTime` is passed apart from `b` because in a wrap segment the first key is reached one pass
// later than its own time.
Vec3 Blend(const ClipKey& a, const ClipKey& b, float time, float bTime, ClipInterpolation mode) {
  const float span = bTime - a.time;
  // Avoids a division by zero. It happens when a loop of length 2 has keys at 0 and 2: at time 2
  // the wrap segment runs from 2 to 2.
  if (span <= 0.0f) return b.value;
  float u = std::clamp((time - a.time) / span, 0.0f, 1.0f);
  // Smoothstep, flat at both ends: u = 0.25 becomes 0.0625 * 2.5 = 0.15625, while 0.5 stays 0.5.
  if (mode == ClipInterpolation::Smooth) u = u * u * (3.0f - 2.0f * u);
  return a.value + (b.value - a.value) * u;
}

}  // namespace

Vec3 ClipTrack::Sample(float time, float wrapLength) const {
  // The neutral value of each property: scale multiplies the rest scale, the others are added or
  // turned on top of the rest pose.
  if (keys.empty()) return property == ClipProperty::Scale ? Vec3(1.0f) : Vec3(0.0f);
  const ClipKey& first = keys.front();
  const ClipKey& last = keys.back();
  if (keys.size() == 1) return first.value;
  // In a loop of length 2 with keys at 0.5 and 1.5, time 1.75 lies in the segment from 1.5 to 2.5,
  // a quarter of the way back to the first key.
  if (time >= last.time) {
    if (wrapLength <= 0.0f) return last.value;
    return Blend(last, first, time, wrapLength + first.time, interpolation);
  }
  if (time < first.time) {
    if (wrapLength <= 0.0f) return first.value;
    // The wrap segment began before the clip's start: shift it back by one pass.
    ClipKey shifted = last;
    // With the same keys, time 0.25 uses a segment from -0.5 to 0.5 and is three quarters of the
    // way, so the value runs on unbroken across the loop point.
    shifted.time -= wrapLength;
    return Blend(shifted, first, time, first.time, interpolation);
  }
  // Keys are few (a handful per track), so a binary search buys nothing readable here.
  size_t i = 1;
  while (keys[i].time <= time) ++i;
  // The cases above leave first.time <= time < last.time, so the search stops inside the list and
  // i - 1 is valid.
  return Blend(keys[i - 1], keys[i], time, keys[i].time, interpolation);
}

std::optional<AnimationClip> AnimationClip::FromJson(std::string name, const json& j,
                                                     std::string* error) {
  ClipReader reader{error};
  if (!j.is_object()) {
    reader.Fail("(root)", "expected a clip object");
    return std::nullopt;
  }
  AnimationClip clip;
  clip.name = std::move(name);
  for (const auto& [field, value] : j.items()) {
    // "name" is accepted but not read; the clip's name is the `name` argument.
    if (field != "length" && field != "loop" && field != "tracks" && field != "name") {
      reader.Fail(field, "unknown clip field");
      return std::nullopt;
    }
  }
  // Playback divides by the length and takes remainders with it, so it must be positive. The
  // finite check runs on the float, since a valid JSON number such as 1e39 is too large for one.
  if (!j.contains("length") || !j["length"].is_number() || !(j["length"].get<float>() > 0.0f) ||
      !std::isfinite(j["length"].get<float>())) {
    reader.Fail("length", "expected the clip's length in seconds, above 0");
    return std::nullopt;
  }
  clip.length = j["length"].get<float>();
  if (j.contains("loop")) {
    if (!j["loop"].is_boolean()) {
      reader.Fail("loop", "expected true or false");
      return std::nullopt;
    }
    clip.loop = j["loop"].get<bool>();
  }
  if (j.contains("tracks")) {
    const json& tracks = j["tracks"];
    if (!tracks.is_array()) {
      reader.Fail("tracks", "expected a list of tracks");
      return std::nullopt;
    }
    for (size_t i = 0; i < tracks.size(); ++i) {
      ClipTrack track;
      // The key times are checked against clip.length, so the length has to be read before the
      // tracks.
      if (!reader.ReadTrack(tracks[i], "tracks[" + std::to_string(i) + "]", clip.length, &track)) {
        return std::nullopt;
      }
      clip.tracks.push_back(std::move(track));
    }
  }
  return clip;
}

}  // namespace pc
