#include "game/messaging/MsgDispatcher.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Msg {
namespace {

using HandlerPtr = std::shared_ptr<MsgDispatcher::LogicMsgHandler>;
using HandlerList = std::vector<HandlerPtr>;

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

std::unordered_map<std::string, HandlerList, StringHash, std::equal_to<>>& Handlers() {
  static std::unordered_map<std::string, HandlerList, StringHash, std::equal_to<>> handlers;
  return handlers;
}

HandlerList* Find(std::string_view msgName) {
  auto& handlers = Handlers();
  auto it = handlers.find(msgName);
  return it == handlers.end() ? nullptr : &it->second;
}

bool ReceiverGone(const MsgDispatcher::LogicMsgHandler& h) {
  return !h.tracksReceiver || !h.Receiver || !h.CallBack.TargetAlive();
}

void Erase(HandlerList& list, const HandlerPtr& handler) {
  handler->removed = true;
  list.erase(std::remove(list.begin(), list.end(), handler), list.end());
}

}  // namespace

void MsgDispatcher::RegisterLogicMsg(IMsgReceiver* self, std::string_view msgName,
                                     MsgCallback callback) {
  const std::string name(msgName);
  if (name.empty()) {
    pc::Log::Info("RegisterMsg:" + name + "is null or empty");
    return;
  }
  if (!callback) {
    pc::Log::Info("RegisterMsg:" + name + " callback is Null");
    return;
  }
  HandlerList& list = Handlers()[name];
  auto* receiver = dynamic_cast<pc::Component*>(self);
  // Handlers of destroyed receivers go first: a new receiver may live at a dead one's address
  // and must not be taken for it.
  for (const HandlerPtr& h : HandlerList(list)) {
    if (ReceiverGone(*h)) Erase(list, h);
  }
  for (const HandlerPtr& h : list) {
    if (h->Receiver.Address() == receiver && h->CallBack == callback) {
      pc::Log::Info("RegisterMsg:" + name + "allready Register");
      return;
    }
  }
  auto handler = std::make_shared<LogicMsgHandler>();
  handler->Receiver = pc::Ref<pc::Component>(receiver);
  handler->tracksReceiver = receiver != nullptr;
  handler->CallBack = std::move(callback);
  list.push_back(std::move(handler));
}

void MsgDispatcher::UnRegisterAllLogicMsg(IMsgReceiver* /*self*/, std::string_view msgName) {
  auto& handlers = Handlers();
  auto it = handlers.find(msgName);
  if (it == handlers.end()) return;
  // A delivery in progress holds its own copy of the list: flag the handlers so it skips them.
  for (const HandlerPtr& h : it->second) h->removed = true;
  handlers.erase(it);
}

void MsgDispatcher::UnRegisterLogicMsg(IMsgReceiver* /*self*/, std::string_view msgName,
                                       const MsgCallback& callback) {
  HandlerList* list = Find(msgName);
  if (list == nullptr) return;
  for (const HandlerPtr& h : *list) {
    if (h->CallBack == callback) {
      Erase(*list, h);
      return;
    }
  }
}

void MsgDispatcher::SendLogicMsg(IMsgSender* /*sender*/, std::string_view msgName,
                                 const MsgArgs& args) {
  if (msgName.empty()) {
    pc::Log::Info(std::string(msgName) + ":SendMsg is Null or Empty");
    return;
  }
  HandlerList* list = Find(msgName);
  if (list == nullptr || list->empty()) return;
  // Deliver to the handlers present when the send began, last registered first. Handlers may
  // register, remove or send while we walk: removed ones are flagged and skipped, new ones
  // wait for the next send, and nobody is called twice or read past the end.
  const HandlerList snapshot = *list;
  const std::string name(msgName);
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    const HandlerPtr& h = *it;
    if (h->removed) continue;
    if (ReceiverGone(*h)) {
      // Its receiver was destroyed without unregistering: calling it would touch freed memory.
      if (HandlerList* live = Find(name)) Erase(*live, h);
      continue;
    }
    h->CallBack(args);
  }
}

size_t MsgDispatcher::HandlerCount(std::string_view msgName) {
  const HandlerList* list = Find(msgName);
  return list == nullptr ? 0 : list->size();
}

size_t MsgDispatcher::TotalHandlerCount() {
  size_t total = 0;
  for (const auto& [name, list] : Handlers()) total += list.size();
  return total;
}

bool MsgDispatcher::HasList(std::string_view msgName) { return Find(msgName) != nullptr; }

void MsgDispatcher::Reset() {
  for (auto& [name, list] : Handlers()) {
    for (const HandlerPtr& h : list) h->removed = true;
  }
  Handlers().clear();
}

}  // namespace Msg
