// One fish from the pond to a coin, in pocket mode, through the real game: real contacts,
// clip events, tweens, the status panel and the save file.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/animation/AnimationPlayer.h"
#include "engine/audio/Audio.h"
#include "engine/input/InputState.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/TextLabel3D.h"
#include "engine/ui/UIText.h"
#include "game/gameplay/CharacterAnimatorCtr.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "game/gameplay/areas/ShopArea.h"
#include "game/gameplay/ui/CharacterDataPanel.h"
#include "game/managers/UIMgr.h"
#include "game/messaging/MsgRegisterName.h"
#include "support/GameFixture.h"
#include "support/MsgSpy.h"

namespace {

using Msg::MsgRegisterName;
using Pebblecove::GameLogic::CharacterAnimatorCtr;
using Pebblecove::GameLogic::CharacterCtr;
using Pebblecove::GameLogic::FishPondArea;
using Pebblecove::GameLogic::SellFishArea;
using Pebblecove::GameLogic::UI::CharacterDataPanel;

class CatchToCoinTest : public pctest::GameFixture {
 protected:
  void Boot() {
    AsReturningPlayer();  // no opening camera flight holding the character
    checkInvariants_ = true;
    StartGame();
    character_ = World().FindWithTag("Player")->GetComponent<CharacterCtr>();
    joystick_ = pc::Joystick::Find(World());
    pond_ = World().FindByPath("Levels/Level0/Areas/FishPond1")->GetComponent<FishPondArea>();
    full_ = pond_->fishCount;
    panel_ = dynamic_cast<CharacterDataPanel*>(
        Mgr::UIMgr::Instance().Panel(PanelType::CharacterDataPanel));
    male_ = World().FindByPath("Player/ModelRoot/Male")->GetComponent<pc::AnimationPlayer>();
    catchSound_ = World().FindByPath("Audio/CatchSound")->GetComponent<pc::AudioSource>();
    coinSound_ = World().FindByPath("Audio/CoinSound")->GetComponent<pc::AudioSource>();
    spy_ = &World().CreateObject("Spy").AddComponent<pctest::MsgSpy>();
    spy_->Listen(MsgRegisterName::OnFishing);
    spy_->Listen(MsgRegisterName::ShowFishAmount);
    spy_->Listen(MsgRegisterName::AddCoin);
    ASSERT_TRUE(character_ && joystick_ && pond_ && panel_ && male_ && catchSound_ && coinSound_);
  }

  void Frame() { session_->Frame(kFrame); }
  void TearDown() override {
    // The catch, the sale and the coin's flight keep every rule of the game.
    if (session_) {
      EXPECT_EQ(session_->BrokenInvariant(), "");
    }
    GameFixture::TearDown();
  }
  // Frames until `done` holds; false if it did not within `limit` seconds.
  bool RunUntil(const std::function<bool()>& done, double limit) {
    const double until = World().Time() + limit;
    while (!done()) {
      if (World().Time() > until || Stopped()) return false;
      Frame();
    }
    return true;
  }
  void RunFor(double seconds) {
    const double until = World().Time() + seconds;
    while (World().Time() + 1e-6 < until && !Stopped()) Frame();
  }
  void PressKey(const std::string& key) {
    pc::InputState::Of(World()).Push(pc::InputEvent::KeyDown(key));
    Frame();
    pc::InputState::Of(World()).Push(pc::InputEvent::KeyUp(key));
    Frame();
  }
  float Pocket() const { return character_->fishPocket->pocketData->Amount(); }
  int Coins() const { return character_->characterData->Coin(); }
  pc::SceneObject* FlyingFish() { return World().Find("Fish(Clone)"); }

  CharacterCtr* character_ = nullptr;
  pc::Joystick* joystick_ = nullptr;
  FishPondArea* pond_ = nullptr;
  int32_t full_ = 0;  // the pond's count on a fresh island
  CharacterDataPanel* panel_ = nullptr;
  pc::AnimationPlayer* male_ = nullptr;
  pc::AudioSource* catchSound_ = nullptr;
  pc::AudioSource* coinSound_ = nullptr;
  pctest::MsgSpy* spy_ = nullptr;
};

TEST_F(CatchToCoinTest, OneFishFromThePondToACoinInPocketMode) {
  OpenSave()->SetBool("FishShop1", true);  // the shop was opened in an earlier run
  Boot();
  PressKey("A");
  ASSERT_EQ(character_->carryType, CarryType::Creel);
  EXPECT_EQ(character_->fishPocket->GetTransform().LocalScale(), pc::Vec3(1.0f));

  // 1. Walk into the pond: the contact begins and the pond listens for "OnFishing".
  joystick_->SetScriptDirection({0.0f, 1.0f});
  const size_t listeners = Msg::MsgDispatcher::HandlerCount(MsgRegisterName::OnFishing);
  ASSERT_TRUE(RunUntil([&] { return pond_->characterCtr.Get() == character_; }, 3.0));
  EXPECT_EQ(Msg::MsgDispatcher::HandlerCount(MsgRegisterName::OnFishing), listeners + 1);
  RunFor(0.3);

  // 2-3. Stand still: every physics step in the pond marks the character as fishing, and the
  // fishing clip plays on the first still frame.
  joystick_->SetScriptDirection({0.0f, 0.0f});
  Frame();
  Frame();
  auto* animator = character_->GetComponent<CharacterAnimatorCtr>();
  EXPECT_TRUE(animator->IsFishing());
  EXPECT_EQ(male_->CurrentClip(), "fishing");

  // 3. At 0.8 of the clip its event sends "OnFishing", once per pass.
  ASSERT_TRUE(RunUntil([&] { return spy_->Count(MsgRegisterName::OnFishing) == 1; }, 2.0));
  EXPECT_GE(male_->NormalizedTime("fishing"), 0.8f);
  EXPECT_LT(male_->NormalizedTime("fishing"), 0.8f + kFrame / 1.5f + 1e-4f);

  // 4. The pocket yields one fish and reports it; the pond's count and label go down and a
  // fish takes off.
  EXPECT_EQ(Pocket(), 1.0f);
  EXPECT_EQ(spy_->Floats(MsgRegisterName::ShowFishAmount).back(), 1.0f);
  EXPECT_EQ(pond_->fishCount, full_ - 1);
  EXPECT_EQ(pond_->textMesh->text, std::to_string(full_ - 1));
  // Launches go through a delayed call, which never runs in the frame that asked for it.
  EXPECT_EQ(FlyingFish(), nullptr);
  Frame();
  ASSERT_NE(FlyingFish(), nullptr);

  // 5. The panel shows it at once; the fish lands on the pocket 1 s later with sound 1.
  EXPECT_EQ(panel_->txtFishCount->Text(), "1");
  const int splashes = catchSound_->playCount;
  RunFor(0.95);
  EXPECT_NE(FlyingFish(), nullptr);
  EXPECT_EQ(catchSound_->playCount, splashes);
  RunFor(0.1);
  EXPECT_EQ(FlyingFish(), nullptr);
  EXPECT_EQ(catchSound_->playCount, splashes + 1);

  // Two more catches, then off to the shop.
  ASSERT_TRUE(RunUntil([&] { return Pocket() >= 3.0f; }, 4.0));
  const float carried = Pocket();

  // 6. In the open shop one fish leaves per 0.1 s, each sold for the shop's price.
  spy_->deliveries.clear();
  pc::SceneObject* shopObject = World().FindByPath("Levels/Level0/Areas/FishShop1/SellFishCollider");
  ASSERT_NE(shopObject, nullptr);
  const int price = shopObject->GetComponent<SellFishArea>()->fishPrice;
  ASSERT_GT(price, 0);
  const pc::Vec3 shop = shopObject->GetTransform().Position();
  ASSERT_TRUE(RunUntil(
      [&] {
        // The follow camera looks along +z, so the stick's axes are the world's x and z.
        const pc::Vec3 to = shop - character_->GetTransform().Position();
        joystick_->SetScriptDirection(glm::normalize(pc::Vec2(to.x, to.z)));
        return spy_->Count(MsgRegisterName::AddCoin) >= 1;
      },
      4.0));
  joystick_->SetScriptDirection({0.0f, 0.0f});
  const double firstSale = World().Time();
  const int coinsBefore = Coins();
  std::vector<double> saleTimes{firstSale};
  ASSERT_TRUE(RunUntil(
      [&] {
        if (spy_->Count(MsgRegisterName::AddCoin) > static_cast<int>(saleTimes.size())) {
          saleTimes.push_back(World().Time());
        }
        return Pocket() <= 0.0f;
      },
      2.0));
  EXPECT_EQ(static_cast<int>(saleTimes.size()), static_cast<int>(carried));
  for (size_t i = 1; i < saleTimes.size(); ++i) {
    EXPECT_NEAR(saleTimes[i] - saleTimes[i - 1], 0.1, 0.021) << "sale " << i;
  }
  for (const auto& d : spy_->deliveries) {
    if (d.name == MsgRegisterName::AddCoin) {
      EXPECT_EQ(d.args.Int(3), price);
    }
  }

  // 7. The coin rests, jumps and flies for 2.8 s; the purse grows only when it lands.
  const int chimes = coinSound_->playCount;
  RunFor(firstSale + 2.75 - World().Time());
  EXPECT_EQ(Coins(), coinsBefore);
  RunFor(0.1);
  EXPECT_EQ(Coins(), coinsBefore + price);
  EXPECT_GT(coinSound_->playCount, chimes);
  EXPECT_EQ(panel_->txtCoin->Text(), std::to_string(coinsBefore + price));
  RunFor(0.5);
  EXPECT_EQ(Coins(), coinsBefore + price * static_cast<int>(carried));

  // 8. At quit the purse and the pocket are written.
  const int coins = Coins();
  QuitGame();
  auto save = OpenSave();
  EXPECT_EQ(save->GetInt("Coin"), coins);
  EXPECT_EQ(save->GetInt("FishAmount"), 0);
  EXPECT_EQ(save->GetInt("FishPocketLevel"), 1);
  EXPECT_EQ(save->GetInt("FishPond1"), full_ - static_cast<int>(carried));
}

// Showing the female model hides the male one; the catch event still comes, as the male
// model's player keeps running on its holder.
TEST_F(CatchToCoinTest, TheFemaleModelFishesToo) {
  Boot();
  character_->ChangeCharacter();
  ASSERT_FALSE(World().FindByPath("Player/ModelRoot/Male/Man")->ActiveSelf());
  joystick_->SetScriptDirection({0.0f, 1.0f});
  ASSERT_TRUE(RunUntil([&] { return pond_->characterCtr.Get() == character_; }, 3.0));
  RunFor(0.3);
  joystick_->SetScriptDirection({0.0f, 0.0f});
  ASSERT_TRUE(RunUntil([&] { return spy_->Count(MsgRegisterName::OnFishing) == 1; }, 3.0));
  EXPECT_LT(pond_->fishCount, full_);
}

}  // namespace
