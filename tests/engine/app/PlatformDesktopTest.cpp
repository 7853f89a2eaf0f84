/*
 * Checks the value PrepareGraphicsDriver leaves in LP_NUM_THREADS, both when the variable is unset
 * and when it already has a value. The environment belongs to the whole process, so the fixture
 * saves the variable before each test and restores it afterwards.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/app/Platform.h"

namespace {

// Puts the variable back as the test found it.
class DrawingThreadsVariable : public testing::Test {
 protected:
  static constexpr const char* kName = "LP_NUM_THREADS";
  void SetUp() override {
    if (const char* value = std::getenv(kName)) saved_ = value;
  }
  void TearDown() override {
    if (saved_) {
      setenv(kName, saved_->c_str(), 1);
    } else {
      unsetenv(kName);
    }
  }
  // A copy, because later setenv or unsetenv calls may invalidate the pointer from getenv. Empty
  // means the variable was not set, which is different from set to an empty text.
  std::optional<std::string> saved_;
};

TEST_F(DrawingThreadsVariable, OneMoreDrawingThreadThanTheGameHasCores) {
  unsetenv(kName);
  pc::PrepareGraphicsDriver();
  cpu_set_t cores;
  CPU_ZERO(&cores);
  ASSERT_EQ(sched_getaffinity(0, sizeof cores, &cores), 0);
  const char* value = std::getenv(kName);
  ASSERT_NE(value, nullptr);
  // Counts the cores this thread may run on, not those of the machine: 4 allowed cores give 5
  // threads, 32 give the cap of 16.
  const int expected = std::min(CPU_COUNT(&cores) + 1, 16);
  EXPECT_EQ(std::stoi(value), expected);
}

TEST_F(DrawingThreadsVariable, APlayersOwnSettingStands) {
  setenv(kName, "1", 1);
  pc::PrepareGraphicsDriver();
  EXPECT_STREQ(std::getenv(kName), "1");
}

}  // namespace
