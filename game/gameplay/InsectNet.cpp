/*
 * Keeps the net's level and carried amount in one record, which catches and messages change. The
 * save is read once: by OnStarted, or earlier by EnsureData when no record exists yet, and
 * readFromSave stops a second read from overwriting catches. Changes of the amount made here are
 * announced through ReportAmount.
 */
#include "game/gameplay/InsectNet.h"

#include "game/managers/SaveMgr.h"
#include "game/messaging/MsgRegisterName.h"

namespace Pebblecove::GameLogic {

using Msg::MsgCallback;
using Msg::MsgDispatcher;
using Msg::MsgRegisterName;

namespace {

std::unique_ptr<InsectNetData> LoadNetData() {
  auto data = std::make_unique<InsectNetData>();
  Mgr::SaveMgr* save = Mgr::SaveMgr::Instance();
  // Without a save manager the net starts at level 1 with nothing carried.
  data->SetLevel(save != nullptr ? save->LoadBounded("InsectNetLevel", 1, 1, kMaxLevel) : 1);
  data->SetAmount(static_cast<float>(
      save != nullptr ? save->LoadBounded("InsectAmount", 0, 0, kMaxCarried) : 0));
  return data;
}

}  // namespace

void InsectNet::OnEnabled() {
  // A record filled while the net was hidden is kept; otherwise a default one stands in until
  // OnStarted replaces it from the save.
  if (!insectNetData) insectNetData = std::make_unique<InsectNetData>();
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::AddInsectNetLevel,
                                  MsgCallback::Bind<&InsectNet::AddLevel>(this));
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::MinusInsectAmount,
                                  MsgCallback::Bind<&InsectNet::MinusFishAmount>(this));
  ReportAmount();
}

void InsectNet::OnStarted() {
  // A net first shown after catches went into its record keeps them.
  if (!readFromSave) {
    insectNetData = LoadNetData();
    readFromSave = true;
  }
  ReportAmount();
}

void InsectNet::OnDestroyed() {
  MsgDispatcher::UnRegisterAllLogicMsg(this, MsgRegisterName::AddInsectNetLevel);
  MsgDispatcher::UnRegisterAllLogicMsg(this, MsgRegisterName::MinusInsectAmount);
}

InsectNetData& InsectNet::EnsureData() {
  if (!insectNetData) {
    insectNetData = LoadNetData();
    readFromSave = true;
  }
  return *insectNetData;
}

int32_t InsectNet::AddInsectNetCount() {
  const int32_t caught = AddCatch(EnsureData(), remainAmount);
  ReportAmount();
  return caught;
}

void InsectNet::MinusFishAmount(const Msg::MsgArgs& args) {
  InsectNetData& data = EnsureData();
  // With 5 carried and a message argument of 2, SetAmount receives 3.
  data.SetAmount(data.Amount() - static_cast<float>(args.Int(0)));
  ReportAmount();
}

void InsectNet::AddLevel(const Msg::MsgArgs& /*args*/) {
  InsectNetData& data = EnsureData();
  // No report follows, because the level leaves the amount as it was.
  data.SetLevel(data.Level() + 1);
}

void InsectNet::ReportAmount() {
  MsgDispatcher::SendLogicMsg(this, MsgRegisterName::AddInsect,
                              Msg::MsgArgs::Of(EnsureData().Amount()));
}

}  // namespace Pebblecove::GameLogic
