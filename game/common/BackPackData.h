#pragma once

// The amounts the backpack carries. Shops read and lower them directly, one jar at a time.
class BackPackData {
 public:
  float FishAmount() const { return fishAmount; }
  void SetFishAmount(float value) { fishAmount = value; }
  float InsectAmount() const { return insectAmount; }
  void SetInsectAmount(float value) { insectAmount = value; }

 private:
  float fishAmount = 0.0f;
  float insectAmount = 0.0f;
};
