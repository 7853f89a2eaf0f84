#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/DrawOrder.h"

namespace {

using pc::Vec3;

struct Box {
  Vec3 low;
  Vec3 high;
};

// The eye as the follow camera holds it: up and back from the island's middle.
const Vec3 kEye{0.0f, 14.0f, -24.0f};

// A small island: its ground, a grass patch off the middle (its middle farther from the eye
// than the ground's), a pond's water and a lily on it, a post and a tree on the ground.
const Box kGround{{-44.0f, -1.0f, -44.0f}, {44.0f, 0.0f, 44.0f}};
const Box kShallows{{-51.0f, -0.67f, -51.0f}, {51.0f, -0.57f, 51.0f}};
const Box kFarPatch{{-1.0f, -0.25f, -5.0f}, {21.0f, 0.05f, 17.0f}};
const Box kPond{{-3.0f, 0.05f, 8.0f}, {3.0f, 0.15f, 14.0f}};
const Box kLily{{0.9f, 0.16f, 9.6f}, {1.4f, 0.19f, 10.1f}};
const Box kFarPost{{10.0f, 0.0f, 20.0f}, {10.4f, 2.0f, 20.4f}};
const Box kNearTree{{-2.0f, 0.0f, -10.0f}, {-1.0f, 3.0f, -9.0f}};
// A wide, flat shape over the eye (an awning seen from under it) and a block as tall as wide.
const Box kAwning{{-5.0f, 15.0f, -30.0f}, {5.0f, 15.2f, -20.0f}};
const Box kBlock{{4.0f, 0.0f, -4.0f}, {8.0f, 4.0f, 0.0f}};

pc::DrawOrderKey KeyOf(const Box& box) { return pc::DrawOrderOf(box.low, box.high, kEye); }

TEST(DrawOrder, OnlyWideFlatShapesBelowTheEyeAreLayers) {
  const struct {
    const char* name;
    Box box;
    bool layer;
  } cases[] = {
      {"ground", kGround, true},  {"shallows", kShallows, true}, {"patch", kFarPatch, true},
      {"pond", kPond, true},      {"lily", kLily, true},         {"post", kFarPost, false},
      {"tree", kNearTree, false}, {"awning", kAwning, false},    {"block", kBlock, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pc::IsGroundLayer(c.box.low, c.box.high, kEye), c.layer) << c.name;
    EXPECT_EQ(KeyOf(c.box).layer, c.layer) << c.name;
  }
}

TEST(DrawOrder, WhatStandsGoesNearToFarAndTheTopsFromTheHighestDown) {
  const struct {
    const char* name;
    Box first;
    Box second;
  } cases[] = {
      // The patch's middle lies farther than the ground's, yet it covers the ground.
      {"patch before the ground it lies on", kFarPatch, kGround},
      {"lily before the pond's water", kLily, kPond},
      {"ground before the shallows under it", kGround, kShallows},
      {"a far post before the ground it stands on", kFarPost, kGround},
      {"a far post before a near patch", kFarPost, kFarPatch},
      {"near tree before a far post", kNearTree, kFarPost},
      {"an awning over the eye goes by distance, before a farther post", kAwning, kFarPost},
      {"a block as tall as wide goes by distance", kNearTree, kBlock},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(pc::DrawnBefore(KeyOf(c.first), KeyOf(c.second))) << c.name;
    EXPECT_FALSE(pc::DrawnBefore(KeyOf(c.second), KeyOf(c.first))) << c.name;
  }
}

TEST(DrawOrder, EqualTopsGoNearerFirstAndNothingComesBeforeItself) {
  // Two patches at the same height, the near one's middle nearer the eye.
  const Box nearPatch{{-6.0f, -0.25f, -12.0f}, {-2.0f, 0.05f, -8.0f}};
  EXPECT_TRUE(pc::DrawnBefore(KeyOf(nearPatch), KeyOf(kFarPatch)));
  EXPECT_FALSE(pc::DrawnBefore(KeyOf(kFarPatch), KeyOf(nearPatch)));
  for (const Box& box : {kGround, kFarPatch, kFarPost, kAwning}) {
    EXPECT_FALSE(pc::DrawnBefore(KeyOf(box), KeyOf(box)));
  }
  // Sorted, the whole island comes out in the order the cases above ask for.
  std::vector<std::pair<const char*, Box>> island = {
      {"shallows", kShallows}, {"ground", kGround}, {"pond", kPond},     {"patch", kFarPatch},
      {"post", kFarPost},      {"lily", kLily},     {"tree", kNearTree}, {"near patch", nearPatch}};
  std::sort(island.begin(), island.end(), [](const auto& a, const auto& b) {
    return pc::DrawnBefore(KeyOf(a.second), KeyOf(b.second));
  });
  std::vector<std::string> names;
  for (const auto& [name, box] : island) names.emplace_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"tree", "post", "lily", "pond", "near patch", "patch",
                                             "ground", "shallows"}));
}

}  // namespace
