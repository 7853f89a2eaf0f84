// Every price of the five islands drains within 6 s of standing: the net stand, the ladders,
// the boats and the shops' opening catch, each built from its island's own content and paid by
// a character with plenty to pay with, standing still in it until it opens.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/FishPocket.h"
#include "game/gameplay/InsectNet.h"
#include "game/gameplay/areas/BoatArea.h"
#include "game/gameplay/areas/CoinPriceArea.h"
#include "game/gameplay/areas/ShopArea.h"
#include "support/AreaWorld.h"
#include "support/GameFixture.h"

namespace {

using namespace Pebblecove::GameLogic;

// The longest a player may stand paying for anything.
constexpr double kLongestWait = 6.0;
constexpr double kStep = 0.02;

class DrainTimesTest : public pctest::GameFixture, public testing::WithParamInterface<int> {
 protected:
  pc::World& World() const { return session_->GetWorld(); }

  // A character carrying more than any price asks, in pocket mode (a shop takes straight from
  // the pocket and the net), with the net.
  CharacterCtr& RichCharacter() {
    auto* character = World().FindWithTag("Player")->GetComponent<CharacterCtr>();
    character->characterData->SetCoin(100000);
    character->carryType = CarryType::Creel;
    character->isHasInsectNet = true;
    character->insectNet->Object().SetActive(true);
    character->fishPocket->pocketData->SetAmount(100000.0f);
    character->insectNet->insectNetData->SetAmount(100000.0f);
    return *character;
  }

  // Shows the area and everything above it: the guided first island hides its goals until
  // their turn.
  static void ShowUpTo(pc::SceneObject& object) {
    for (pc::SceneObject* o = &object; o != nullptr; o = o->Parent()) o->SetActive(true);
  }

  // Seconds of standing until `area` opens, or -1 past twice the longest wait.
  double SecondsToOpen(AreaBase& area, CharacterCtr& character) {
    ShowUpTo(area.Object());
    auto& driver = World().CreateObject("Driver").AddComponent<pctest::AreaDriver>();
    driver.area = pc::Ref<AreaBase>(&area);
    driver.character = pc::Ref<CharacterCtr>(&character);
    driver.Enter();
    while (area.areaLockState == AreaLockState::Locked && driver.stays * kStep < 2 * kLongestWait) {
      session_->Frame(kFrame);
    }
    driver.Exit();
    const bool opened = area.areaLockState == AreaLockState::UnLock;
    const double seconds = opened ? driver.stays * kStep : -1.0;
    World().Destroy(driver.Object());
    return seconds;
  }
};

TEST_P(DrainTimesTest, EveryPriceOfTheIslandDrainsWithinSixSecondsOfStanding) {
  const int index = GetParam();
  {
    auto save = OpenSave();
    save->SetInt("CurrentLevelIndex", index);
    save->SetBool("IsFirstEnterGame", true);
    // A later island is reached with the first one's net, as the journey plays: without it
    // and with an empty purse, an island whose ponds stand up ladders frees its boat at once.
    if (index > 0) save->SetBool("IsHasInsectNet", true);
  }
  StartGame();
  session_->Frame(kFrame);
  pc::SceneObject* level = World().FindByPath("Levels/Level" + std::to_string(index));
  ASSERT_NE(level, nullptr);
  CharacterCtr& character = RichCharacter();

  std::vector<AreaBase*> priced;
  for (AreaBase* area : level->GetComponentsInChildren<AreaBase>(true)) {
    const bool paid = dynamic_cast<ShopArea*>(area) != nullptr ||
                      dynamic_cast<CoinPriceArea*>(area) != nullptr ||
                      dynamic_cast<BoatArea*>(area) != nullptr;
    if (paid && area->areaLockState == AreaLockState::Locked) priced.push_back(area);
  }
  // Both shops and the boat on every island; the net stand and ladders where they stand.
  EXPECT_GE(priced.size(), 3u);
  for (AreaBase* area : priced) {
    const int price = area->Remaining().value_or(0);
    SCOPED_TRACE(area->Object().Path() + " asking " + std::to_string(price));
    EXPECT_GT(price, 0);
    const double seconds = SecondsToOpen(*area, character);
    EXPECT_GE(seconds, 0.0) << "never opened";
    EXPECT_LE(seconds, kLongestWait);
  }
}

INSTANTIATE_TEST_SUITE_P(Islands, DrainTimesTest, testing::Values(0, 1, 2, 3, 4),
                         [](const testing::TestParamInfo<int>& instance) {
                           return "Level" + std::to_string(instance.param);
                         });

}  // namespace
