/*
 * Keeps two separate tallies of what the character carries: float amounts in a record, and jars
 * standing in two stacks. A catch raises its amount at once through AddFishCount or
 * AddInsectNetCount and marks its jars as on the way; CreateGlass then lands jars one at a time.
 * Taking goods off has two halves as well: GetFish hands over a jar, and the Minus handlers lower
 * the amount. The save holds only the amounts, and OnStarted rebuilds the stacks from them.
 */
#include "game/gameplay/BackPack.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/gameplay/CarrierData.h"
#include "game/managers/ResourceMgr.h"
#include "game/managers/SaveMgr.h"
#include "game/messaging/MsgRegisterName.h"

namespace Pebblecove::GameLogic {

using Msg::MsgCallback;
using Msg::MsgDispatcher;
using Msg::MsgRegisterName;

namespace {

constexpr float kRowHeight = 0.22f;
constexpr float kColumnDepth = -0.28f;
constexpr float kStackApart = 0.15f;

}  // namespace

void BackPack::OnEnabled() {
  backPackData = std::make_unique<BackPackData>();
  // The record is made before this point because ReportFish, below, reads the amount through it.
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::MinusFishAmount,
                                  MsgCallback::Bind<&BackPack::MinusFishAmount>(this));
  ReportFish();
}

void BackPack::OnStarted() {
  backPackData = std::make_unique<BackPackData>();
  // Both kinds are listed as not yet made before the first jar. If only made kinds were listed,
  // CreateGlass would find none unmade at the first jar and push the stacks apart for a single
  // kind.
  glassTypes = {{std::string(kGlassFish), false}, {std::string(kGlassInsect), false}};

  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  const int32_t fish = save != nullptr ? save->LoadBounded(kFishAmountKey, 0, 0, kMaxCarried) : 0;
  const int32_t insects =
      save != nullptr ? save->LoadBounded(kInsectAmountKey, 0, 0, kMaxCarried) : 0;
  backPackData->SetFishAmount(static_cast<float>(fish));
  backPackData->SetInsectAmount(static_cast<float>(insects));
  // With 130 fish saved, the first 100 calls make jars and the other 30 only raise hiddenFish_.
  for (int32_t i = 0; i < fish; ++i) CreateGlass(kGlassFish);
  for (int32_t i = 0; i < insects; ++i) CreateGlass(kGlassInsect);
  ReportInsects();
  ReportFish();
}

void BackPack::OnDisabled() {
  // Remove-all on purpose: the fish pocket's handlers of both names go too.
  MsgDispatcher::UnRegisterAllLogicMsg(this, MsgRegisterName::AddFishPocketLevel);
  MsgDispatcher::UnRegisterAllLogicMsg(this, MsgRegisterName::MinusFishAmount);
}

void BackPack::OnApplicationQuit() {
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  // Before its start the jars of the save are not on the back yet: nothing to write over them.
  if (save == nullptr || !backPackData || !HasStarted()) return;
  // The amount already includes jars still flying, so after a restart those stand on the back like
  // the rest.
  save->SaveData(kFishAmountKey, static_cast<int32_t>(backPackData->FishAmount()));
  save->SaveData(kInsectAmountKey, static_cast<int32_t>(backPackData->InsectAmount()));
}

void BackPack::AddFishCount(int32_t count) {
  const float before = backPackData->FishAmount();
  backPackData->SetFishAmount(
      std::min(backPackData->FishAmount() + static_cast<float>(count), float{kMaxCarried}));
  // Only what fitted under the cap is on the way: at 9,999,998 a catch of 5 stops at 10,000,000
  // and adds 2 here.
  fishOnTheWay_ += static_cast<int32_t>(backPackData->FishAmount() - before);
  lastCatchAt_ = GetWorld().Time();
  ReportFish();
}

void BackPack::AddInsectNetCount(int32_t count) {
  const float before = backPackData->InsectAmount();
  backPackData->SetInsectAmount(
      std::min(backPackData->InsectAmount() + static_cast<float>(count), float{kMaxCarried}));
  insectsOnTheWay_ += static_cast<int32_t>(backPackData->InsectAmount() - before);
  lastCatchAt_ = GetWorld().Time();
  ReportInsects();
}

void BackPack::MinusFishAmount(const Msg::MsgArgs& args) {
  backPackData->SetFishAmount(backPackData->FishAmount() - static_cast<float>(args.Int(0)));
  ReportFish();
}

void BackPack::MinusInsectAmount(const Msg::MsgArgs& args) {
  backPackData->SetInsectAmount(backPackData->InsectAmount() - static_cast<float>(args.Int(0)));
  ReportInsects();
}

void BackPack::SetGlassType(std::string_view glassType) {
  // Marks a kind as made; the mark stays when its stack empties. A kind not listed yet is appended
  // as made, so it never holds back the bothKinds test.
  for (auto& [name, made] : glassTypes) {
    if (name == glassType) {
      made = true;
      return;
    }
  }
  glassTypes.emplace_back(std::string(glassType), true);
}

void BackPack::CreateGlass(std::string_view glassType) {
  SetGlassType(glassType);
  // A landing jar is one of those on the way; the save's jars at the start are not.
  int32_t* onTheWay = glassType == kGlassFish     ? &fishOnTheWay_
                      : glassType == kGlassInsect ? &insectsOnTheWay_
                                                  : nullptr;
  if (onTheWay != nullptr && *onTheWay > 0) --*onTheWay;
  // True once no listed kind is still unmade. The fish stack then sits at x 0.15 and the insect
  // stack at -0.15; until then both are centred. Jars are children of the stacks and move with
  // them.
  const bool bothKinds = std::none_of(glassTypes.begin(), glassTypes.end(),
                                      [](const auto& entry) { return !entry.second; });
  if (transInsect) transInsect->SetLocalPosition({bothKinds ? -kStackApart : 0.0f, 0.0f, 0.0f});
  if (transFish) transFish->SetLocalPosition({bothKinds ? kStackApart : 0.0f, 0.0f, 0.0f});

  pc::Transform* parent = nullptr;
  if (glassType == kGlassFish) {
    parent = transFish.Get();
  } else if (glassType == kGlassInsect) {
    parent = transInsect.Get();
  }
  if (parent == nullptr) return;
  // A full stack shows no more jars; the ones past it are counted and come out one by one as
  // the stack is sold down.
  if (parent->ChildCount() >= kMaxJarsShown) {
    ++(parent == transFish.Get() ? hiddenFish_ : hiddenInsects_);
    return;
  }

  pc::SceneObject* jar = Mgr::ResourceMgr::Instance().CreateSceneObject(
      "Prefabs/Prop/" + std::string(glassType), parent, false);
  // A jar that could not be made takes no slot, since CalcPosition is what advances the stack's
  // indices.
  if (jar == nullptr) return;
  jar->GetTransform().SetLocalPosition(CalcPosition(*parent));
  jar->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
}

// Returns the next free slot and moves the indices past it, so call it once per jar placed. With
// backCapacity.y at 4, jars one to four stand at heights 0, 0.22, 0.44 and 0.66; the fifth starts
// a new column at height 0 and z -0.28.
pc::Vec3 BackPack::CalcPosition(const pc::Transform& tran) {
  const bool fish = &tran == transFish.Get();
  int32_t& h = fish ? horizontalIndex : insectHorizontalIndex;
  int32_t& v = fish ? verticalIndex : insectVerticalIndex;
  const pc::Vec3 slot{0.0f, static_cast<float>(v) * kRowHeight,
                      static_cast<float>(h) * kColumnDepth};
  ++v;
  if (backCapacity.y <= static_cast<float>(v)) {
    ++h;
    v = 0;
  }
  return slot;
}

pc::SceneObject* BackPack::GetFish(std::string_view glassType) {
  const bool fish = glassType == kGlassFish;
  if (!fish && glassType != kGlassInsect) return nullptr;
  pc::Transform* parent = fish ? transFish.Get() : transInsect.Get();
  // An empty stack gives nothing and keeps its indices: a sale may come before the jars of
  // a catch have landed.
  if (parent == nullptr || parent->ChildCount() == 0) return nullptr;
  // The last child is taken as the top jar, which holds as long as new jars are appended and
  // nothing else hangs under the stack.
  pc::Transform& top = *parent->GetChild(parent->ChildCount() - 1);
  if (int32_t& hidden = fish ? hiddenFish_ : hiddenInsects_; hidden > 0) {
    // One of the jars past the full stack leaves in the top jar's place; the stack stays full.
    pc::SceneObject* jar = Mgr::ResourceMgr::Instance().CreateSceneObject(
        "Prefabs/Prop/" + std::string(glassType), parent, false);
    if (jar == nullptr) return nullptr;
    // Counted down only once the jar exists, so a failed creation loses none. The slot indices
    // stay put, as the shown stack does not shrink: 101 children until the caller detaches this
    // one, then 100 again.
    --hidden;
    jar->GetTransform().SetLocalPosition(top.LocalPosition());
    return jar;
  }
  int32_t& h = fish ? horizontalIndex : insectHorizontalIndex;
  int32_t& v = fish ? verticalIndex : insectVerticalIndex;
  // Undoes one CalcPosition step. After four jars h is 1 and v is 0; v drops to -1, so h returns
  // to 0 and v to 3, the fourth jar's slot, which the next landing jar will take.
  --v;
  if (v < 0) {
    --h;
    v = static_cast<int32_t>(backCapacity.y) - 1;
  }
  return &top.Object();
}

int BackPack::JarCount(std::string_view glassType) const {
  const pc::Transform* parent = nullptr;
  if (glassType == kGlassFish) parent = transFish.Get();
  if (glassType == kGlassInsect) parent = transInsect.Get();
  if (parent == nullptr) return 0;
  return parent->ChildCount() + (parent == transFish.Get() ? hiddenFish_ : hiddenInsects_);
}

void BackPack::ReportFish() {
  MsgDispatcher::SendLogicMsg(this, MsgRegisterName::ShowFishAmount,
                              Msg::MsgArgs::Of(backPackData->FishAmount()));
}

void BackPack::ReportInsects() {
  // Carries the whole amount, not the number just added, whatever the message name suggests.
  MsgDispatcher::SendLogicMsg(this, MsgRegisterName::AddInsect,
                              Msg::MsgArgs::Of(backPackData->InsectAmount()));
}

void BackPack::Register(pc::ComponentRegistry& r) {
  r.Register<BackPack>("BackPack")
      .Field("backCapacity", &BackPack::backCapacity)
      .Field("transInsect", &BackPack::transInsect)
      .Field("transFish", &BackPack::transFish)
      .Field("fishCount", &BackPack::fishCount)
      .Field("insectCount", &BackPack::insectCount);
}

}  // namespace Pebblecove::GameLogic
