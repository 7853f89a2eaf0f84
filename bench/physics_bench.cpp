// One physics step of an island: the player's walker walking a circle among 50 trigger boxes
// on a ground box, its contacts reported to a listener as the character controller would get
// them. The goal is at most 0.1 ms per step.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/World.h"
#include "engine/motion/Walker.h"
#include "engine/motion/WalkerInput.h"
#include "engine/motion/WalkerMover.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/RigidBody.h"

namespace {

class ContactCounter : public pc::Component {
 public:
  int64_t reports = 0;

 protected:
  void OnContactBegin(pc::Collider&) override { ++reports; }
  void OnContactPersist(pc::Collider&) override { ++reports; }
  void OnContactEnd(pc::Collider&) override { ++reports; }
};

void BM_PhysicsStepWalkerAmongTriggers(benchmark::State& state) {
  pc::World world;
  pc::InstallPhysics(world);
  pc::SceneObject& ground = world.CreateObject("Ground");
  ground.GetTransform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<pc::BoxCollider>().size = {60, 1, 60};
  for (int i = 0; i < 50; ++i) {
    pc::SceneObject& area = world.CreateObject("Area" + std::to_string(i));
    area.SetTag("Area");
    area.GetTransform().SetPosition({-18.0f + 4.0f * static_cast<float>(i % 10), 1.0f,
                                     -8.0f + 4.0f * static_cast<float>(i / 10)});
    auto& box = area.AddComponent<pc::BoxCollider>();
    box.size = {2.5f, 2, 2.5f};
    box.isTrigger = true;
  }
  pc::SceneObject& player = world.CreateObject("Player");
  player.SetTag("Player");
  player.AddComponent<pc::RigidBody>();
  player.AddComponent<pc::CapsuleCollider>().center = {0, 1, 0};
  auto& input = player.AddComponent<pc::WalkerInput>();
  player.AddComponent<pc::WalkerMover>();
  player.AddComponent<pc::Walker>();
  auto& counter = player.AddComponent<ContactCounter>();

  // Turning at 0.5 rad/s at 5 units/s: a circle of radius 10 through the rows of areas.
  float heading = 0.0f;
  for (auto _ : state) {
    heading += 0.5f * pc::World::kPhysicsStep;
    input.SetDirection({std::cos(heading), std::sin(heading)});
    world.Frame(pc::World::kPhysicsStep);
  }
  state.counters["reports/step"] = benchmark::Counter(static_cast<double>(counter.reports) /
                                                      static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PhysicsStepWalkerAmongTriggers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
