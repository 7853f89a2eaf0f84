#include "game/gameplay/Celebration.h"

#include <array>
#include <cmath>
#include <numbers>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"

namespace Pebblecove::GameLogic::Celebration {
namespace {

struct Look {
  int pieces;
  float reach;   // how far out the pieces fly
  float rise;    // how high they end above the centre
  float spread;  // 0: all at one height; 1: from the bottom to the top of the rise
  float size;
  const char* mesh;
};

Look LookOf(Style style) {
  switch (style) {
    case Style::Unlock:
      return {18, 3.8f, 1.8f, 0.35f, 0.45f, "box"};
    case Style::Upgrade:
      return {14, 1.8f, 2.6f, 0.6f, 0.3f, "sphere"};
    case Style::Confetti:
      return {28, 2.8f, 3.4f, 1.0f, 0.32f, "box"};
  }
  return {12, 2.0f, 1.0f, 0.5f, 0.25f, "box"};
}

constexpr std::array<pc::Color, 6> kColours = {{{1.0f, 0.8f, 0.15f, 1.0f},
                                                {0.35f, 0.85f, 0.4f, 1.0f},
                                                {1.0f, 1.0f, 1.0f, 1.0f},
                                                {0.98f, 0.5f, 0.25f, 1.0f},
                                                {0.35f, 0.65f, 0.98f, 1.0f},
                                                {0.95f, 0.4f, 0.6f, 1.0f}}};

// A pulse on a line of text: up by a third and back, once.
constexpr float kPulseScale = 1.35f;
constexpr float kPulseEach = 0.18f;

pc::Vec3 Feet(const pc::Component* character) {
  return character != nullptr ? character->GetTransform().Position() : pc::Vec3(0.0f);
}

}  // namespace

pc::SceneObject* Burst(pc::World& world, pc::Vec3 centre, Style style) {
  const Look look = LookOf(style);
  pc::SceneObject& root = world.CreateObject(kBurstName);
  root.GetTransform().SetPosition(centre);
  pc::Ref<pc::SceneObject> self(&root);
  // The pieces spread by the golden angle: even all round without drawing on the game's
  // random numbers, which the rest of the game's play depends on.
  const float golden = std::numbers::pi_v<float> * (3.0f - std::sqrt(5.0f));
  for (int i = 0; i < look.pieces; ++i) {
    pc::SceneObject& piece = world.CreateObject("Piece", &root);
    auto& shape = piece.AddComponent<pc::MeshRenderer>();
    shape.mesh = look.mesh;
    shape.color = kColours[static_cast<size_t>(i) % kColours.size()];
    pc::Transform& t = piece.GetTransform();
    t.SetLocalScale(pc::Vec3(look.size));
    t.SetLocalEulerAngles(pc::Vec3(static_cast<float>(i * 37 % 90), static_cast<float>(i * 53), 0));
    const float angle = golden * static_cast<float>(i);
    const float share = look.pieces > 1 ? static_cast<float>(i) / (look.pieces - 1) : 0.0f;
    const float height =
        look.rise * (1.0f - look.spread + look.spread * std::fmod(share * 7.0f, 1.0f));
    const float reach = look.reach * (0.75f + 0.25f * std::fmod(share * 3.0f, 1.0f));
    const pc::Vec3 to = centre + pc::Vec3(std::cos(angle) * reach, height, std::sin(angle) * reach);
    pc::Tween fly = pc::MoveTo(t, to, kBurstTime).SetEase(pc::Ease::OutCubic);
    pc::ScaleTo(t, pc::Vec3(0.0f), kBurstTime).SetEase(pc::Ease::InQuad);
    pc::RotateLocalTo(t, pc::Vec3(0.0f, 360.0f, 0.0f), kBurstTime, pc::RotateMode::FastBeyond360)
        .SetRelative();
    if (i == 0) {
      fly.OnComplete([self] {
        if (self) self->GetWorld().Destroy(*self);
      });
    }
  }
  return &root;
}

void AreaOpened(const pc::Component& area) {
  pc::Vec3 centre = area.GetTransform().Position();
  // The middle of the trigger where the character paid, at the ground under it.
  if (const auto* box = area.Object().GetComponent<pc::BoxCollider>()) {
    const pc::Vec3 middle = box->WorldCenter();
    centre = {middle.x, centre.y + 0.3f, middle.z};
  }
  Burst(area.GetWorld(), centre, Style::Unlock);
}

void Upgraded(pc::Transform* levelLine, const pc::Component* character) {
  if (levelLine != nullptr) {
    pc::KillTweensOf(*levelLine, true);
    pc::Ref<pc::Transform> line(levelLine);
    pc::ScaleTo(*levelLine, pc::Vec3(kPulseScale), kPulseEach)
        .SetEase(pc::Ease::OutQuad)
        .OnComplete([line] {
          if (line) pc::ScaleTo(*line, pc::Vec3(1.0f), kPulseEach).SetEase(pc::Ease::OutBack);
        });
  }
  if (character != nullptr) {
    Burst(character->GetWorld(), Feet(character) + pc::Vec3(0.0f, 0.6f, 0.0f), Style::Upgrade);
  }
}

void NewIsland(const pc::Component* character) {
  if (character == nullptr) return;
  Burst(character->GetWorld(), Feet(character) + pc::Vec3(0.0f, 1.2f, 0.0f), Style::Confetti);
}

}  // namespace Pebblecove::GameLogic::Celebration
