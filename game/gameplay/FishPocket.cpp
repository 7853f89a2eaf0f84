/*
 * Keeps the creel's fish amount and level, changes them on catches and messages, and sends the
 * amount on after each change to it. Enabling subscribes and guarantees a record, the start
 * replaces that record with the saved one, and disabling unsubscribes. Saving is done by
 * CharacterCtr's quit hook.
 */
#include "game/gameplay/FishPocket.h"

#include "game/managers/SaveMgr.h"
#include "game/messaging/MsgRegisterName.h"

namespace Pebblecove::GameLogic {

using Msg::MsgCallback;
using Msg::MsgDispatcher;
using Msg::MsgRegisterName;

void FishPocket::OnEnabled() {
  // ReportAmount below reads the record untested, so one must exist before the start. An existing
  // record is kept, so enabling again does not empty the creel.
  if (!pocketData) pocketData = std::make_unique<FishPocketData>();
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::AddFishPocketLevel,
                                  MsgCallback::Bind<&FishPocket::AddLevel>(this));
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::MinusFishAmount,
                                  MsgCallback::Bind<&FishPocket::MinusFishAmount>(this));
  ReportAmount();
}

void FishPocket::OnStarted() {
  pocketData = std::make_unique<FishPocketData>();
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  // Without a save manager the creel starts at level 1 with no fish.
  pocketData->SetLevel(save != nullptr ? save->LoadBounded("FishPocketLevel", 1, 1, kMaxLevel) : 1);
  pocketData->SetAmount(
      static_cast<float>(save != nullptr ? save->LoadBounded("FishAmount", 0, 0, kMaxCarried) : 0));
  ReportAmount();
}

void FishPocket::OnDisabled() {
  // Remove-all on purpose: this also takes the backpack's "MinusFishAmount" handler.
  MsgDispatcher::UnRegisterAllLogicMsg(this, MsgRegisterName::AddFishPocketLevel);
  MsgDispatcher::UnRegisterAllLogicMsg(this, MsgRegisterName::MinusFishAmount);
}

int32_t FishPocket::AddFishPackeAmount() {
  const int32_t caught = AddCatch(*pocketData, remainAmount);
  // Sent after the catch is stored, so listeners get the new total, while the caller gets only
  // this catch.
  ReportAmount();
  return caught;
}

void FishPocket::MinusFishAmount(const Msg::MsgArgs& args) {
  pocketData->SetAmount(pocketData->Amount() - static_cast<float>(args.Int(0)));
  ReportAmount();
}

void FishPocket::AddLevel(const Msg::MsgArgs& /*args*/) {
  pocketData->SetLevel(pocketData->Level() + 1);
}

void FishPocket::ReportAmount() {
  MsgDispatcher::SendLogicMsg(this, MsgRegisterName::ShowFishAmount,
                              Msg::MsgArgs::Of(pocketData->Amount()));
}

}  // namespace Pebblecove::GameLogic
