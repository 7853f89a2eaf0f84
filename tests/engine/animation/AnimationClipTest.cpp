/*
 * Checks how a clip track turns keys into a value at a given time, and how a clip is read from
 * JSON. The sampling tests build tracks by hand and pass Sample a time and a wrap length, where 0
 * means no wrapping. The reading tests parse JSON text first, so what FromJson accepts or rejects
 * is the clip's content, not its syntax.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/AnimationClip.h"

namespace {

using nlohmann::json;

// Only x moves in the first second and only y in the second, so a sample taken from the wrong
// segment shows up on the wrong axis.
pc::ClipTrack Track(pc::ClipInterpolation mode) {
  pc::ClipTrack track;
  track.interpolation = mode;
  track.keys = {{0.0f, {0, 0, 0}}, {1.0f, {10, 0, 0}}, {2.0f, {10, 20, 0}}};
  return track;
}

TEST(AnimationClipTest, LinearTrackInterpolatesBetweenKeysAndClampsOutside) {
  const pc::ClipTrack track = Track(pc::ClipInterpolation::Linear);
  struct Case {
    float time;
    pc::Vec3 expected;
  };
  // At 1.5 the sample is halfway through the second segment, so x stays 10 and y is 10; at 5.0,
  // past the last key, the last value holds.
  for (Case c : {Case{0.0f, {0, 0, 0}}, Case{0.25f, {2.5f, 0, 0}}, Case{1.0f, {10, 0, 0}},
                 Case{1.5f, {10, 10, 0}}, Case{2.0f, {10, 20, 0}}, Case{5.0f, {10, 20, 0}}}) {
    SCOPED_TRACE(c.time);
    const pc::Vec3 v = track.Sample(c.time, 0.0f);
    EXPECT_NEAR(v.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(v.y, c.expected.y, 1e-4f);
  }
}

TEST(AnimationClipTest, SmoothTrackEasesInAndOutAtKeys) {
  const pc::ClipTrack track = Track(pc::ClipInterpolation::Smooth);
  EXPECT_NEAR(track.Sample(0.5f, 0.0f).x, 5.0f, 1e-4f);            // midpoint unchanged
  // The easing matches 3t² - 2t³: at t = 0.1 that is 0.03 - 0.002 = 0.028 of the way, where a
  // linear track would give 0.1.
  EXPECT_NEAR(track.Sample(0.1f, 0.0f).x, 10.0f * 0.028f, 1e-3f);  // slow out of the key
  EXPECT_NEAR(track.Sample(0.9f, 0.0f).x, 10.0f * 0.972f, 1e-3f);
}

TEST(AnimationClipTest, LoopingTrackRunsBackToItsFirstKeyAcrossTheWrap) {
  pc::ClipTrack track;
  track.keys = {{0.5f, {10, 0, 0}}, {1.5f, {30, 0, 0}}};
  // Wrap length 2: from 30 at 1.5 back to 10 at 2.5 (= 0.5 of the next pass).
  EXPECT_NEAR(track.Sample(2.0f, 2.0f).x, 20.0f, 1e-4f);
  // Time 0 lies before the first key, so it counts as 2.0 of the previous pass, halfway through
  // the wrap segment.
  EXPECT_NEAR(track.Sample(0.0f, 2.0f).x, 20.0f, 1e-4f);
  // Counts as 2.25, three quarters of the way from 30 back to 10. Exactly 15 also shows that a
  // track with no mode set is linear.
  EXPECT_NEAR(track.Sample(0.25f, 2.0f).x, 15.0f, 1e-4f);
}

TEST(AnimationClipTest, ReadsAWholeClip) {
  std::string error;
  auto clip =
      pc::AnimationClip::FromJson("wave", json::parse(R"({"length": 1.5, "loop": true, "tracks": [
        {"part": "Body/ArmR", "property": "position", "keys": [[0, [0, 0, 0]], [1.5, [0, 1, 0]]]},
        {"part": "Head", "property": "scale", "interpolation": "smooth", "keys": [[0.5, [2, 2, 2]]]}]})"),
                                  &error);
  // Stops here on failure, before the clip is dereferenced, and prints the reader's message.
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->name, "wave");
  EXPECT_FLOAT_EQ(clip->length, 1.5f);
  EXPECT_TRUE(clip->loop);
  ASSERT_EQ(clip->tracks.size(), 2u);
  EXPECT_EQ(clip->tracks[0].part, "Body/ArmR");
  EXPECT_EQ(clip->tracks[0].property, pc::ClipProperty::Position);
  // The first track names no interpolation, so this pins the default.
  EXPECT_EQ(clip->tracks[0].interpolation, pc::ClipInterpolation::Linear);
  EXPECT_EQ(clip->tracks[1].property, pc::ClipProperty::Scale);
  EXPECT_EQ(clip->tracks[1].interpolation, pc::ClipInterpolation::Smooth);
}

TEST(AnimationClipTest, BrokenClipsNameTheJsonPathAndTheProblem) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Some entries break two rules and so fix which is reported: "colour" wins over the empty key
  // list, and the unknown field "key" over the absent "keys".
  const Case cases[] = {
      {R"([1, 2])", "(root): expected a clip object"},
      {R"({"loop": true})", "length: expected the clip's length in seconds, above 0"},
      {R"({"length": 0})", "length: expected the clip's length in seconds, above 0"},
      {R"({"length": 1, "loop": "yes"})", "loop: expected true or false"},
      {R"({"length": 1, "speed": 2})", "speed: unknown clip field"},
      {R"({"length": 1, "tracks": {}})", "tracks: expected a list of tracks"},
      {R"({"length": 1, "tracks": [{"property": "rotation", "keys": [[0, [0, 0, 0]]]}]})",
       "tracks[0].part: expected the part's path as a string"},
      {R"({"length": 1, "tracks": [{"part": "Head", "property": "colour", "keys": []}]})",
       "tracks[0].property: expected \"position\", \"rotation\" or \"scale\""},
      {R"({"length": 1, "tracks": [{"part": "Head", "property": "scale", "interpolation": "cubic", "keys": [[0, [1, 1, 1]]]}]})",
       "tracks[0].interpolation: expected \"linear\" or \"smooth\""},
      {R"({"length": 1, "tracks": [{"part": "Head", "property": "scale", "keys": []}]})",
       "tracks[0].keys: expected a list of [time, [x, y, z]] keys"},
      {R"({"length": 1, "tracks": [{"part": "Head", "property": "scale", "keys": [[0, [1, 1]]]}]})",
       "tracks[0].keys[0][1]: expected an array of 3 numbers"},
      {R"({"length": 1, "tracks": [{"part": "Head", "property": "scale", "keys": [[0.5, [1, 1, 1]], [0.2, [1, 1, 1]]]}]})",
       "tracks[0].keys[1]: keys must be in time order"},
      {R"({"length": 1, "tracks": [{"part": "Head", "property": "scale", "keys": [[2, [1, 1, 1]]]}]})",
       "tracks[0].keys[0]: key time 2.000000 is outside the clip's length"},
      {R"({"length": 1, "tracks": [{"part": "Head", "property": "scale", "key": []}]})",
       "tracks[0].key: unknown track field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string error;
    EXPECT_FALSE(pc::AnimationClip::FromJson("bad", json::parse(c.json), &error));
    // Compares the whole message, so rewording an error in the reader means changing the table
    // too.
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
