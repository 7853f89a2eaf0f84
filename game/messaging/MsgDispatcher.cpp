#include "game/messaging/MsgDispatcher.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"

namespace Msg {
namespace {

using Handler = MsgDispatcher::LogicMsgHandler;

// One name's handlers in registration order. While a send walks them (`delivering` > 0) no
// entry moves: a removed handler is only flagged, and the flagged ones are swept out when the
// last send of the name returns. Handlers registered meanwhile go to the end, above where the
// walk started, so they wait for the next send.
struct HandlerList {
  std::vector<Handler> handlers;
  uint32_t delivering = 0;
  bool exists = false;  // made by a registration, gone with UnRegisterAllLogicMsg or Reset
  bool hasRemoved = false;
};

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Bus {
  Bus() {
    for (uint32_t id = 0; id < kMsgCatalogueSize; ++id) {
      ids.emplace(std::string(kMsgCatalogue[id]), id);
      lists.push_back(std::make_unique<HandlerList>());
    }
  }
  // By id; a list never moves, so a send keeps its list while handlers add names.
  std::vector<std::unique_ptr<HandlerList>> lists;
  // Names made from text at run time find their list here; the catalogue's names are seeded so
  // that "AddCoin" typed as text and MsgRegisterName::AddCoin reach the same handlers.
  std::unordered_map<std::string, uint32_t, StringHash, std::equal_to<>> ids;
};

Bus& TheBus() {
  static Bus bus;
  return bus;
}

HandlerList* Find(MsgName name) {
  Bus& bus = TheBus();
  uint32_t id = name.Id();
  if (id == MsgName::kUnresolved) {
    auto it = bus.ids.find(name.Text());
    if (it == bus.ids.end()) return nullptr;
    id = it->second;
  }
  return bus.lists[id].get();
}

HandlerList& FindOrAdd(MsgName name) {
  if (HandlerList* list = Find(name)) return *list;
  Bus& bus = TheBus();
  const auto id = static_cast<uint32_t>(bus.lists.size());
  bus.ids.emplace(std::string(name.Text()), id);
  bus.lists.push_back(std::make_unique<HandlerList>());
  return *bus.lists.back();
}

void Remove(HandlerList& list, Handler& h) {
  h.removed = true;
  h.Receiver.Reset();  // a send in progress then skips it on its one life check
  list.hasRemoved = true;
}

void SweepRemoved(HandlerList& list) {
  if (list.delivering > 0 || !list.hasRemoved) return;
  std::erase_if(list.handlers, [](const Handler& h) { return h.removed; });
  list.hasRemoved = false;
}

void RemoveAll(HandlerList& list) {
  list.exists = false;
  for (Handler& h : list.handlers) Remove(list, h);
  SweepRemoved(list);
}

// Keeps a name's entries in place while its handlers run, even if one throws.
class Delivery {
 public:
  explicit Delivery(HandlerList& list) : list_(list) { ++list_.delivering; }
  ~Delivery() {
    --list_.delivering;
    SweepRemoved(list_);
  }
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;

 private:
  HandlerList& list_;
};

}  // namespace

void MsgDispatcher::RegisterLogicMsg(IMsgReceiver* self, MsgName msgName, MsgCallback callback) {
  if (msgName.Text().empty()) {
    pc::Log::Info("RegisterMsg:" + std::string(msgName.Text()) + "is null or empty");
    return;
  }
  if (!callback) {
    pc::Log::Info("RegisterMsg:" + std::string(msgName.Text()) + " callback is Null");
    return;
  }
  HandlerList& list = FindOrAdd(msgName);
  list.exists = true;
  auto* receiver = dynamic_cast<pc::Component*>(self);
  // Handlers of destroyed receivers go first: a new receiver may live at a dead one's address
  // and must not be taken for it.
  for (Handler& h : list.handlers) {
    if (!h.removed && !h.Live()) Remove(list, h);
  }
  SweepRemoved(list);
  for (const Handler& h : list.handlers) {
    if (!h.removed && h.Receiver.Address() == receiver && h.CallBack == callback) {
      pc::Log::Info("RegisterMsg:" + std::string(msgName.Text()) + "allready Register");
      return;
    }
  }
  Handler& handler = list.handlers.emplace_back();
  handler.Receiver = pc::Ref<pc::Component>(receiver);
  handler.checksTarget = callback.tracksTarget_ && callback.alive_.Address() != receiver;
  handler.CallBack = std::move(callback);
}

void MsgDispatcher::UnRegisterAllLogicMsg(IMsgReceiver* /*self*/, MsgName msgName) {
  HandlerList* list = Find(msgName);
  if (list != nullptr && list->exists) RemoveAll(*list);
}

void MsgDispatcher::UnRegisterLogicMsg(IMsgReceiver* /*self*/, MsgName msgName,
                                       const MsgCallback& callback) {
  HandlerList* list = Find(msgName);
  if (list == nullptr) return;
  for (Handler& h : list->handlers) {
    if (!h.removed && h.CallBack == callback) {
      Remove(*list, h);
      SweepRemoved(*list);
      return;
    }
  }
}

void MsgDispatcher::SendLogicMsg(IMsgSender* /*sender*/, MsgName msgName, const MsgArgs& args) {
  if (msgName.Text().empty()) {
    pc::Log::Info(std::string(msgName.Text()) + ":SendMsg is Null or Empty");
    return;
  }
  HandlerList* list = Find(msgName);
  if (list == nullptr || list->handlers.empty()) return;
  // Deliver to the handlers present when the send began, last registered first. Handlers may
  // register, remove or send while we walk: entries stay where they are (removed ones read as
  // dead), new ones sit above the start, and the array is re-read after every call because a
  // registration may have moved it.
  Delivery delivery(*list);
  for (size_t i = list->handlers.size(); i-- > 0;) {
    Handler& h = list->handlers[i];
    if (!h.Live()) [[unlikely]] {
      // Removed, or its receiver was destroyed without unregistering: calling it would touch
      // freed memory. Dropped when the walk ends.
      if (!h.removed) Remove(*list, h);
      continue;
    }
    h.CallBack(args);
  }
}

size_t MsgDispatcher::HandlerCount(MsgName msgName) {
  const HandlerList* list = Find(msgName);
  if (list == nullptr) return 0;
  return static_cast<size_t>(std::count_if(list->handlers.begin(), list->handlers.end(),
                                           [](const Handler& h) { return !h.removed; }));
}

size_t MsgDispatcher::TotalHandlerCount() {
  size_t total = 0;
  for (const auto& list : TheBus().lists) {
    for (const Handler& h : list->handlers) total += h.removed ? 0 : 1;
  }
  return total;
}

bool MsgDispatcher::HasList(MsgName msgName) {
  const HandlerList* list = Find(msgName);
  return list != nullptr && list->exists;
}

void MsgDispatcher::Reset() {
  for (const auto& list : TheBus().lists) RemoveAll(*list);
}

}  // namespace Msg
