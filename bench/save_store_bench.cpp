#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/save/SaveStore.h"

namespace {

namespace fs = std::filesystem;

// A store in a folder of its own, removed again when the benchmark ends.
class BenchSave {
 public:
  BenchSave()
      : folder_(fs::temp_directory_path() / ("pebblecove-save-bench-" + std::to_string(getpid()))) {
    fs::remove_all(folder_);
    std::string error;
    store_ = pc::SaveStore::Open(folder_, &error);
  }
  ~BenchSave() {
    store_.reset();
    std::error_code error;
    fs::remove_all(folder_, error);
  }
  BenchSave(const BenchSave&) = delete;
  BenchSave& operator=(const BenchSave&) = delete;

  pc::SaveStore* Store() { return store_.get(); }

 private:
  fs::path folder_;
  std::unique_ptr<pc::SaveStore> store_;
};

// Every write outside a batch is its own committed transaction on disk.
void BM_SetIntOutsideBatch(benchmark::State& state) {
  BenchSave save;
  if (save.Store() == nullptr) {
    state.SkipWithError("cannot open a save store");
    return;
  }
  int32_t value = 0;
  for (auto _ : state) save.Store()->SetInt("Coin", ++value);
}
BENCHMARK(BM_SetIntOutsideBatch);

// The quit pass: fifty keys written in one batch, one commit.
void BM_Set50IntsInOneBatch(benchmark::State& state) {
  BenchSave save;
  if (save.Store() == nullptr) {
    state.SkipWithError("cannot open a save store");
    return;
  }
  std::vector<std::string> keys;
  keys.reserve(50);
  for (int i = 0; i < 50; ++i) keys.push_back("Key" + std::to_string(i));
  int32_t value = 0;
  for (auto _ : state) {
    save.Store()->BeginBatch();
    for (const std::string& key : keys) save.Store()->SetInt(key, ++value);
    save.Store()->CommitBatch();
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_Set50IntsInOneBatch);

}  // namespace

BENCHMARK_MAIN();
