// One message sent to 1, 10 and 100 handlers: the cost of a status-panel update.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "game/messaging/MsgDispatcher.h"
#include "game/messaging/MsgRegisterName.h"

namespace {

class Counter : public pc::Component, public Msg::IMsgReceiver, public Msg::IMsgSender {
 public:
  int64_t total = 0;
  void OnAmount(const Msg::MsgArgs& args) { total += static_cast<int64_t>(args.Float(0)); }
};

void BM_SendToHandlers(benchmark::State& state) {
  Msg::MsgDispatcher::Reset();
  pc::World world;
  std::vector<Counter*> counters;
  for (int64_t i = 0; i < state.range(0); ++i) {
    auto& c = world.CreateObject("C").AddComponent<Counter>();
    Msg::MsgDispatcher::RegisterLogicMsg(&c, Msg::MsgRegisterName::ShowFishAmount,
                                         Msg::MsgCallback::Bind(&c, &Counter::OnAmount));
    counters.push_back(&c);
  }
  const Msg::MsgArgs args = Msg::MsgArgs::Of(3.0f);
  for (auto _ : state) {
    Msg::MsgDispatcher::SendLogicMsg(counters.front(), Msg::MsgRegisterName::ShowFishAmount, args);
  }
  benchmark::DoNotOptimize(counters.front()->total);
  Msg::MsgDispatcher::Reset();
}
BENCHMARK(BM_SendToHandlers)->Arg(1)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
