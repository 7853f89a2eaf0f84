#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/common/BackPackData.h"
#include "game/messaging/MsgDispatcher.h"

namespace pc {
class ComponentRegistry;
}

namespace Pebblecove::GameLogic {

// Backpack mode's carrier: amounts in a record and two stacks of jars on the character's
// back, fish jars ("GlassFish") and insect jars ("GlassInsect").
class BackPack : public pc::Component, public Msg::IMsgReceiver, public Msg::IMsgSender {
 public:
  static void Register(pc::ComponentRegistry& registry);

  static constexpr std::string_view kGlassFish = "GlassFish";
  static constexpr std::string_view kGlassInsect = "GlassInsect";
  // Save keys of the carried amounts, so that a restart keeps what the backpack held.
  static constexpr std::string_view kFishAmountKey = "BackPackFishAmount";
  static constexpr std::string_view kInsectAmountKey = "BackPackInsectAmount";
  // Jars a stack shows at most: 25 columns, a pile some 7 m long, more than a player carries
  // in play. Further jars would only trail on towards the camera, many small shapes seen end
  // on that cost a software renderer their every vertex and show nothing new.
  static constexpr int kMaxJarsShown = 100;

  std::unique_ptr<BackPackData> backPackData;
  pc::Vec3 backCapacity{1.0f, 4.0f, 1.0f};  // only y is used: jars per column
  pc::Ref<pc::Transform> transInsect;
  pc::Ref<pc::Transform> transFish;
  // Which jar kinds this run has made, in the order the kinds were first listed.
  std::vector<std::pair<std::string, bool>> glassTypes;
  int32_t fishCount = 5;
  int32_t insectCount = 5;

  int32_t GetFishPackeAmount() const { return fishCount; }
  int32_t GetInsectNetCount() const { return insectCount; }
  void AddFishCount(int32_t count);
  void AddInsectNetCount(int32_t count);
  void MinusFishAmount(const Msg::MsgArgs& args);
  void MinusInsectAmount(const Msg::MsgArgs& args);
  void CreateGlass(std::string_view glassType);
  // Top jar of that stack (still under its parent: the caller detaches it), or nullptr for
  // an unknown kind or an empty stack. The stack's slot steps back only when a jar is there.
  pc::SceneObject* GetFish(std::string_view glassType);
  // Jars currently on a stack, shown or counted past a full one.
  int JarCount(std::string_view glassType) const;
  // Jars of catches already counted in the amounts that are still flying to the back.
  int JarsOnTheWay(std::string_view glassType) const {
    return glassType == kGlassFish     ? fishOnTheWay_
           : glassType == kGlassInsect ? insectsOnTheWay_
                                       : 0;
  }
  // Game time of the last catch counted, to tell jars slow to land from jars lost.
  double LastCatchAt() const { return lastCatchAt_; }

 protected:
  void OnEnabled() override;
  // Restores the saved amounts with their jars and reports both amounts.
  void OnStarted() override;
  void OnDisabled() override;
  void OnApplicationQuit() override;

 private:
  pc::Vec3 CalcPosition(const pc::Transform& tran);
  void SetGlassType(std::string_view glassType);
  void ReportFish();
  void ReportInsects();

  int32_t horizontalIndex = 0;
  int32_t verticalIndex = 0;
  int32_t insectHorizontalIndex = 0;
  int32_t insectVerticalIndex = 0;
  int32_t hiddenFish_ = 0;
  int32_t hiddenInsects_ = 0;
  int32_t fishOnTheWay_ = 0;
  int32_t insectsOnTheWay_ = 0;
  double lastCatchAt_ = 0.0;
};

}  // namespace Pebblecove::GameLogic
