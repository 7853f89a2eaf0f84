// The bursts that mark a place opening, a level bought and a new island: made where they
// belong, flying, and gone without a trace once they are over.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UIText.h"
#include "game/gameplay/Celebration.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/CharacterData.h"
#include "game/gameplay/areas/LadderArea.h"
#include "game/gameplay/ui/UpgradePanel.h"
#include "game/managers/UIMgr.h"
#include "support/GameFixture.h"

namespace {

namespace Celebration = Pebblecove::GameLogic::Celebration;
using Pebblecove::GameLogic::CharacterCtr;
using Pebblecove::GameLogic::LadderArea;
using Pebblecove::GameLogic::UI::UpgradePanel;

constexpr const char* kLadder = "Levels/Level0/Areas/Ladder1";

class CelebrationTest : public pctest::GameFixture {
 protected:
  // A returning player with coins to spend, on the first island.
  void Boot(int coins) {
    AsReturningPlayer();
    // The purse is read from the save when the character starts, so the coins must be written
    // before StartGame.
    OpenSave()->SetInt("Coin", coins);
    StartGame();
  }
  // Looks at root objects only, so a burst made as the child of another object would not be
  // counted.
  int Bursts() {
    int n = 0;
    for (const auto& root : World().Roots()) n += root->Name() == Celebration::kBurstName ? 1 : 0;
    return n;
  }
  // Returns null when no burst is alive; the tests check the count first.
  pc::SceneObject* FirstBurst() {
    for (const auto& root : World().Roots()) {
      if (root->Name() == Celebration::kBurstName) return root.get();
    }
    return nullptr;
  }
  CharacterCtr& Character() { return *World().FindWithTag("Player")->GetComponent<CharacterCtr>(); }
  // The first island's ladder, shown at once (the guide reveals it later in play) with the
  // character at its foot.
  LadderArea& StandAtTheLadder() {
    pc::SceneObject* object = World().FindByPath(kLadder);
    // An object is active only if all its ancestors are, so the whole chain up to the root is
    // switched on.
    for (pc::SceneObject* at = object; at != nullptr; at = at->Parent()) at->SetActive(true);
    // Lets the newly active ladder start before the character is put on it.
    Frame();
    Character().GetTransform().SetPosition(object->GetTransform().Position());
    return *object->GetComponent<LadderArea>();
  }
};

TEST_F(CelebrationTest, PayingOffALadderBurstsAtItsFootAndLeavesNothingBehind) {
  Boot(500);
  EXPECT_EQ(Bursts(), 0);
  LadderArea* ladder = &StandAtTheLadder();
  // The character stands still while the ladder takes its price from the 500 coins, so the wait is
  // bounded by time and not by a frame count.
  ASSERT_TRUE(RunUntil([&] { return ladder->areaLockState == AreaLockState::UnLock; }, 10.0));
  ASSERT_EQ(Bursts(), 1);
  pc::SceneObject* burst = FirstBurst();
  const pc::Vec3 from = burst->GetTransform().Position();
  // Compared on the ground plane, so the height at which the burst starts does not matter.
  EXPECT_LT(glm::distance(pc::Vec2(from.x, from.z), pc::Vec2(ladder->GetTransform().Position().x,
                                                             ladder->GetTransform().Position().z)),
            3.0f);
  ASSERT_GE(burst->Children().size(), 8u);
  // This reference and the burst pointer are good only while the burst lives; after the last wait
  // below neither may be used.
  pc::Transform& piece = burst->Children().front()->GetTransform();
  ASSERT_NE(piece.Object().GetComponent<pc::MeshRenderer>(), nullptr);
  const pc::Vec3 start = piece.Position();
  RunFor(Celebration::kBurstTime * 0.5);
  // Halfway: out from the middle, and smaller.
  EXPECT_GT(glm::distance(piece.Position(), start), 1.0f);
  EXPECT_LT(piece.LocalScale().x, 0.4f);
  // The second half of the flight, with 0.1 s to spare for the removal.
  RunFor(Celebration::kBurstTime * 0.5 + 0.1);
  EXPECT_EQ(Bursts(), 0);
}

TEST_F(CelebrationTest, ABurstIsMadeOnlyWhenAPlaceOpensNotWhenItIsRestoredOpen) {
  Boot(500);
  LadderArea* ladder = &StandAtTheLadder();
  ASSERT_TRUE(RunUntil([&] { return ladder->areaLockState == AreaLockState::UnLock; }, 10.0));
  // Quitting saves the open state, and the restart restores it. The ladder pointer belongs to the
  // world that has just ended, so it is not used again.
  QuitGame();
  StartGame();
  RunFor(0.2);
  EXPECT_EQ(Bursts(), 0);
}

TEST_F(CelebrationTest, BuyingALevelPulsesItsLineAndSparksAboutTheCharacter) {
  Boot(500);
  // The cast stores the character as a plain component pointer, the type under which it is passed
  // in the message arguments.
  Mgr::UIMgr::Instance().OpenPanel(PanelType::UpgradePanel,
                                   Msg::MsgArgs::Of(static_cast<pc::Component*>(&Character())));
  auto* panel = dynamic_cast<UpgradePanel*>(Mgr::UIMgr::Instance().Panel(PanelType::UpgradePanel));
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->txtFishPocketLevel);
  const std::string before = panel->txtFishPocketLevel->Text();
  panel->OnClickUpgradeFishPocket();
  // The changed text proves that the purchase went through; without it the checks on the pulse and
  // the sparks would say nothing.
  ASSERT_NE(panel->txtFishPocketLevel->Text(), before);
  // Short enough to catch the line while it is still enlarged. The full second later covers both
  // its return to scale 1 and the end of the burst.
  RunFor(0.15);
  EXPECT_GT(panel->txtFishPocketLevel->GetTransform().LocalScale().x, 1.1f);
  ASSERT_EQ(Bursts(), 1);
  const pc::Vec3 at = FirstBurst()->GetTransform().Position();
  const pc::Vec3 feet = Character().GetTransform().Position();
  EXPECT_LT(glm::distance(pc::Vec2(at.x, at.z), pc::Vec2(feet.x, feet.z)), 0.01f);
  RunFor(1.0);
  EXPECT_NEAR(panel->txtFishPocketLevel->GetTransform().LocalScale().x, 1.0f, 1e-4f);
  EXPECT_EQ(Bursts(), 0);
}

// The three are made in the same frame at the same place, so one wait of kBurstTime plus 0.1 s
// must be enough for every style.
TEST_F(CelebrationTest, EveryStyleCleansUpAfterItself) {
  Boot(0);
  for (Celebration::Style style :
       {Celebration::Style::Unlock, Celebration::Style::Upgrade, Celebration::Style::Confetti}) {
    Celebration::Burst(World(), pc::Vec3(0.0f, 1.0f, 0.0f), style);
  }
  EXPECT_EQ(Bursts(), 3);
  RunFor(Celebration::kBurstTime + 0.1);
  EXPECT_EQ(Bursts(), 0);
}

}  // namespace
