// One physics step of an island: the player's walker walking a circle on a ground box among
// trigger areas laid out on a grid (4 units apart, under "Level/Areas" as an island has them),
// its contacts reported to a listener as the character controller would get them.
//
// BM_PhysicsStepWalkerAmongTriggers/N: N areas stand still and only the walker moves; the
// step should cost what the walker costs, whatever N is.
// BM_PhysicsStepAllTriggersMoving/N: the same with every area bobbing by code each step, the
// other end: every area is brought to its transform every step.
// BM_PhysicsStepOneTriggerResized/N: the standing case with one area's box resized by code
// each step (a ladder's trigger grows): the step should cost one rebuild more, whatever N is.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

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

struct Island {
  pc::World world;
  std::vector<pc::Transform*> areas;
  std::vector<pc::BoxCollider*> boxes;
  pc::WalkerInput* input = nullptr;
  ContactCounter* counter = nullptr;

  explicit Island(int areaCount) {
    pc::InstallPhysics(world);
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(areaCount))));
    const float half = 2.0f * static_cast<float>(side);  // the grid is centred on the origin
    pc::SceneObject& ground = world.CreateObject("Ground");
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<pc::BoxCollider>().SetSize({2.0f * half + 30.0f, 1, 2.0f * half + 30.0f});
    pc::SceneObject& level = world.CreateObject("Level");
    pc::SceneObject& group = world.CreateObject("Areas", &level);
    for (int i = 0; i < areaCount; ++i) {
      pc::SceneObject& area = world.CreateObject("Area" + std::to_string(i), &group);
      area.SetTag("Area");
      area.GetTransform().SetPosition({-half + 2.0f + 4.0f * static_cast<float>(i % side), 1.0f,
                                       -half + 2.0f + 4.0f * static_cast<float>(i / side)});
      auto& box = area.AddComponent<pc::BoxCollider>();
      box.SetSize({2.5f, 2, 2.5f});
      box.SetIsTrigger(true);
      areas.push_back(&area.GetTransform());
      boxes.push_back(&box);
    }
    pc::SceneObject& player = world.CreateObject("Player");
    player.SetTag("Player");
    player.AddComponent<pc::RigidBody>();
    player.AddComponent<pc::CapsuleCollider>().SetCenter({0, 1, 0});
    input = &player.AddComponent<pc::WalkerInput>();
    player.AddComponent<pc::WalkerMover>();
    // Steering by the world axes keeps the camera lookup, which is not physics, out of the figure.
    player.AddComponent<pc::Walker>().cameraRelative = false;
    counter = &player.AddComponent<ContactCounter>();
    // Settle on the ground before measuring.
    for (int i = 0; i < 10; ++i) world.Frame(pc::World::kPhysicsStep);
    counter->reports = 0;
  }
};

void Report(benchmark::State& state, const Island& island) {
  state.counters["reports/step"] = benchmark::Counter(static_cast<double>(island.counter->reports) /
                                                      static_cast<double>(state.iterations()));
}

// Turning at 0.5 rad/s at 5 units/s: a circle of radius 10 through the rows of areas.
void BM_PhysicsStepWalkerAmongTriggers(benchmark::State& state) {
  Island island(static_cast<int>(state.range(0)));
  float heading = 0.0f;
  for (auto _ : state) {
    heading += 0.5f * pc::World::kPhysicsStep;
    island.input->SetDirection({std::cos(heading), std::sin(heading)});
    island.world.Frame(pc::World::kPhysicsStep);
  }
  Report(state, island);
}
BENCHMARK(BM_PhysicsStepWalkerAmongTriggers)
    ->Arg(5)
    ->Arg(50)
    ->Arg(500)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);

// Every area rises and sinks by a few centimetres each step, moved by code.
void BM_PhysicsStepAllTriggersMoving(benchmark::State& state) {
  Island island(static_cast<int>(state.range(0)));
  float heading = 0.0f;
  int step = 0;
  for (auto _ : state) {
    heading += 0.5f * pc::World::kPhysicsStep;
    island.input->SetDirection({std::cos(heading), std::sin(heading)});
    const float lift = (++step % 2 == 0) ? 0.02f : -0.02f;
    for (pc::Transform* area : island.areas) area->TranslateWorld({0, lift, 0});
    island.world.Frame(pc::World::kPhysicsStep);
  }
  Report(state, island);
}
BENCHMARK(BM_PhysicsStepAllTriggersMoving)
    ->Arg(5)
    ->Arg(50)
    ->Arg(500)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);

// One area's box grows and shrinks a little each step.
void BM_PhysicsStepOneTriggerResized(benchmark::State& state) {
  Island island(static_cast<int>(state.range(0)));
  pc::BoxCollider& box = *island.boxes[island.boxes.size() / 2];
  float heading = 0.0f;
  int step = 0;
  for (auto _ : state) {
    heading += 0.5f * pc::World::kPhysicsStep;
    island.input->SetDirection({std::cos(heading), std::sin(heading)});
    box.SetSize((++step % 2 == 0) ? pc::Vec3(2.5f, 2, 2.5f) : pc::Vec3(2.6f, 2, 2.6f));
    island.world.Frame(pc::World::kPhysicsStep);
  }
  Report(state, island);
}
BENCHMARK(BM_PhysicsStepOneTriggerResized)
    ->Arg(5)
    ->Arg(50)
    ->Arg(500)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
