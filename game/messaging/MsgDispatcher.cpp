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

// The catalogue's lists exist before any code runs, so a send with a constant reaches its list
// by index, with neither a lookup nor the guard of a function-local static.
constinit HandlerList g_catalogue[kMsgCatalogueSize];

// Names made from text at run time find their id here. The catalogue's names are seeded, so
// "AddCoin" typed as text and MsgRegisterName::AddCoin reach the same handlers; other names get
// lists of their own, after the catalogue's ids.
struct Extra {
  Extra() {
    for (uint32_t id = 0; id < kMsgCatalogueSize; ++id) ids.emplace(kMsgCatalogue[id], id);
  }
  std::unordered_map<std::string, uint32_t, StringHash, std::equal_to<>> ids;
  // A list never moves, so a send keeps its list while its handlers add names.
  std::vector<std::unique_ptr<HandlerList>> lists;
};

Extra& Extras() {
  static Extra extra;
  return extra;
}

HandlerList& ListOf(uint32_t id) {
  return id < kMsgCatalogueSize ? g_catalogue[id] : *Extras().lists[id - kMsgCatalogueSize];
}

template <class F>
void ForEachList(F&& f) {
  for (HandlerList& list : g_catalogue) f(list);
  for (const auto& list : Extras().lists) f(*list);
}

// Names without an id: looked up by text, off the path of a send with a constant.
[[gnu::noinline]] HandlerList* FindByText(std::string_view text) {
  Extra& extra = Extras();
  auto it = extra.ids.find(text);
  return it == extra.ids.end() ? nullptr : &ListOf(it->second);
}

inline HandlerList* Find(MsgName name) {
  if (name.Id() < kMsgCatalogueSize) [[likely]]
    return &g_catalogue[name.Id()];
  return FindByText(name.Text());
}

HandlerList& FindOrAdd(MsgName name) {
  if (HandlerList* list = Find(name)) return *list;
  Extra& extra = Extras();
  const auto id = static_cast<uint32_t>(kMsgCatalogueSize + extra.lists.size());
  extra.ids.emplace(std::string(name.Text()), id);
  extra.lists.push_back(std::make_unique<HandlerList>());
  return *extra.lists.back();
}

// Out of line: a send only comes here for a handler it skips.
[[gnu::noinline]] void Remove(HandlerList& list, Handler& h) {
  h.removed = true;
  h.life.reset();  // a send in progress then skips it on its one life check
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
    if (!h.removed && h.receiver == receiver && h.CallBack == callback) {
      pc::Log::Info("RegisterMsg:" + std::string(msgName.Text()) + "allready Register");
      return;
    }
  }
  Handler& handler = list.handlers.emplace_back();
  if (receiver != nullptr) handler.life = receiver->LifetimeToken();
  handler.receiver = receiver;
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
  ForEachList([&](const HandlerList& list) {
    for (const Handler& h : list.handlers) total += h.removed ? 0 : 1;
  });
  return total;
}

bool MsgDispatcher::HasList(MsgName msgName) {
  const HandlerList* list = Find(msgName);
  return list != nullptr && list->exists;
}

void MsgDispatcher::Reset() {
  ForEachList([](HandlerList& list) { RemoveAll(list); });
}

}  // namespace Msg
