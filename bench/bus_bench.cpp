// One message sent to 1, 10 and 100 handlers: the cost of a status-panel update, beside what
// an engineer would otherwise reach for (a plain loop over std::function, boost::signals2,
// sigc++). Every handler does the same tiny work: it adds the sent float to its own counter.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/World.h"
#include "game/messaging/MsgDispatcher.h"
#include "game/messaging/MsgRegisterName.h"

#ifdef PEBBLECOVE_BENCH_SIGNALS2
#include <boost/signals2/signal.hpp>
#endif
#ifdef PEBBLECOVE_BENCH_SIGCPP
#include <sigc++/sigc++.h>
#endif

namespace {

class Counter : public pc::Component, public Msg::IMsgReceiver, public Msg::IMsgSender {
 public:
  float total = 0.0f;
  void OnAmount(const Msg::MsgArgs& args) { total += args.Float(0); }
};

// N counters on N scene objects, the same for every contender.
struct Counters {
  explicit Counters(int64_t n) {
    for (int64_t i = 0; i < n; ++i) all.push_back(&world.CreateObject("C").AddComponent<Counter>());
  }
  float Sum() const {
    float sum = 0.0f;
    for (const Counter* c : all) sum += c->total;
    return sum;
  }
  pc::World world;
  std::vector<Counter*> all;
};

constexpr float kAmount = 3.0f;

// On a machine shared with other work the fastest repetition is the steadiest figure.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Arg(10)->Arg(100)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void BM_Bus(benchmark::State& state) {
  Msg::MsgDispatcher::Reset();
  Counters counters(state.range(0));
  for (Counter* c : counters.all) {
    Msg::MsgDispatcher::RegisterLogicMsg(c, Msg::MsgRegisterName::ShowFishAmount,
                                         Msg::MsgCallback::Bind<&Counter::OnAmount>(c));
  }
  const Msg::MsgArgs args = Msg::MsgArgs::Of(kAmount);
  for (auto _ : state) {
    Msg::MsgDispatcher::SendLogicMsg(counters.all.front(), Msg::MsgRegisterName::ShowFishAmount,
                                     args);
  }
  benchmark::DoNotOptimize(counters.Sum());
  Msg::MsgDispatcher::Reset();
}
BENCHMARK(BM_Bus)->Apply(Sizes);

// As the game's senders do it: the argument array is built for every send.
void BM_BusArgsPerSend(benchmark::State& state) {
  Msg::MsgDispatcher::Reset();
  Counters counters(state.range(0));
  for (Counter* c : counters.all) {
    Msg::MsgDispatcher::RegisterLogicMsg(c, Msg::MsgRegisterName::ShowFishAmount,
                                         Msg::MsgCallback::Bind<&Counter::OnAmount>(c));
  }
  for (auto _ : state) {
    Msg::MsgDispatcher::SendLogicMsg(counters.all.front(), Msg::MsgRegisterName::ShowFishAmount,
                                     Msg::MsgArgs::Of(kAmount));
  }
  benchmark::DoNotOptimize(counters.Sum());
  Msg::MsgDispatcher::Reset();
}
BENCHMARK(BM_BusArgsPerSend)->Apply(Sizes);

void BM_FunctionLoop(benchmark::State& state) {
  Counters counters(state.range(0));
  std::vector<std::function<void(float)>> handlers;
  for (Counter* c : counters.all) handlers.emplace_back([c](float v) { c->total += v; });
  for (auto _ : state) {
    for (const auto& h : handlers) h(kAmount);
  }
  benchmark::DoNotOptimize(counters.Sum());
}
BENCHMARK(BM_FunctionLoop)->Apply(Sizes);

#ifdef PEBBLECOVE_BENCH_SIGNALS2
void BM_Signals2(benchmark::State& state) {
  Counters counters(state.range(0));
  boost::signals2::signal<void(float)> signal;
  for (Counter* c : counters.all) signal.connect([c](float v) { c->total += v; });
  for (auto _ : state) signal(kAmount);
  benchmark::DoNotOptimize(counters.Sum());
}
BENCHMARK(BM_Signals2)->Apply(Sizes);
#endif

#ifdef PEBBLECOVE_BENCH_SIGCPP
void BM_Sigcpp(benchmark::State& state) {
  Counters counters(state.range(0));
  sigc::signal<void(float)> signal;
  for (Counter* c : counters.all) signal.connect([c](float v) { c->total += v; });
  for (auto _ : state) signal.emit(kAmount);
  benchmark::DoNotOptimize(counters.Sum());
}
BENCHMARK(BM_Sigcpp)->Apply(Sizes);
#endif

}  // namespace

BENCHMARK_MAIN();
