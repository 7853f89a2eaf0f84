// The world's buzzes: each is recorded with its game time whether or not a device is there,
// and a device, once set, feels every one.

#include <gtest/gtest.h>

#include <vector>

#include "engine/input/Haptics.h"

namespace {

class FakeMotor : public pc::HapticsDevice {
 public:
  explicit FakeMotor(std::vector<int>& felt) : felt_(felt) {}
  void Buzz(int milliseconds) override { felt_.push_back(milliseconds); }

 private:
  std::vector<int>& felt_;
};

TEST(HapticsTest, RecordsEveryBuzzAndPassesItToTheDeviceWhenThereIsOne) {
  pc::World world;
  pc::Haptics& haptics = pc::Haptics::Of(world);
  EXPECT_EQ(&pc::Haptics::Of(world), &haptics);
  EXPECT_FALSE(haptics.HasDevice());
  haptics.Buzz(15);  // no device: felt by nobody, still recorded
  world.Frame(0.5f);
  std::vector<int> felt;
  haptics.SetDevice(std::make_unique<FakeMotor>(felt));
  haptics.Buzz(40);
  EXPECT_EQ(felt, std::vector<int>{40});
  ASSERT_EQ(haptics.Record().size(), 2u);
  EXPECT_DOUBLE_EQ(haptics.Record()[0].at, 0.0);
  EXPECT_EQ(haptics.Record()[0].milliseconds, 15);
  EXPECT_DOUBLE_EQ(haptics.Record()[1].at, 0.5);

  for (size_t i = 0; i < pc::Haptics::kRecordLength; ++i) haptics.Buzz(1);
  EXPECT_EQ(haptics.Record().size(), pc::Haptics::kRecordLength);
  EXPECT_EQ(haptics.Count(), static_cast<long long>(pc::Haptics::kRecordLength) + 2);
}

TEST(HapticsTest, TheDesktopsRumbleWithNoControllerPluggedInIsSilentAndQuiet) {
  std::unique_ptr<pc::HapticsDevice> device = pc::MakeHapticsDevice();
  ASSERT_NE(device, nullptr);
  device->Buzz(40);  // nothing to rumble: no crash, nothing said
}

}  // namespace
