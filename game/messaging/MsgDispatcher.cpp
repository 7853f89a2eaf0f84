#include "game/messaging/MsgDispatcher.h"

#include <algorithm>
#include <array>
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

// Kept alive until the process ends: receivers destroyed during exit still take their handlers
// off the lists, whichever file's statics go first.
template <class T>
union Immortal {
  constexpr Immortal() : value() {}
  ~Immortal() {}  // NOLINT(modernize-use-equals-default): must not destroy `value`
  T value;
};

// Older libc++ (the web build's) has no constant-initialised containers; there the lists are
// made while this file's statics are, before main and before any message is sent.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
#define PEBBLECOVE_CONSTINIT
#else
#define PEBBLECOVE_CONSTINIT constinit
#endif

// The catalogue's lists exist before any code runs, so a send with a constant reaches its list
// by index, with neither a lookup nor the guard of a function-local static.
PEBBLECOVE_CONSTINIT Immortal<std::array<HandlerList, kMsgCatalogueSize>> g_catalogue;

// Lists of names outside the catalogue, after the catalogue's ids. A list never moves, so a
// send keeps its list while its handlers add names.
PEBBLECOVE_CONSTINIT Immortal<std::vector<std::unique_ptr<HandlerList>>> g_extraLists;

// Names made from text at run time find their id here. The catalogue's names are seeded, so
// "AddCoin" typed as text and MsgRegisterName::AddCoin reach the same handlers.
using IdMap = std::unordered_map<std::string, uint32_t, StringHash, std::equal_to<>>;
IdMap& Ids() {
  static IdMap ids = [] {
    IdMap seeded;
    for (uint32_t id = 0; id < kMsgCatalogueSize; ++id) seeded.emplace(kMsgCatalogue[id], id);
    return seeded;
  }();
  return ids;
}

HandlerList& ListOf(uint32_t id) {
  return id < kMsgCatalogueSize ? g_catalogue.value[id]
                                : *g_extraLists.value[id - kMsgCatalogueSize];
}

template <class F>
void ForEachList(F&& f) {
  for (HandlerList& list : g_catalogue.value) f(list);
  for (const auto& list : g_extraLists.value) f(*list);
}

// Names without an id: looked up by text, off the path of a send with a constant.
[[gnu::noinline]] HandlerList* FindByText(std::string_view text) {
  const IdMap& ids = Ids();
  auto it = ids.find(text);
  return it == ids.end() ? nullptr : &ListOf(it->second);
}

inline HandlerList* Find(MsgName name) {
  if (name.Id() < kMsgCatalogueSize) [[likely]]
    return &g_catalogue.value[name.Id()];
  return FindByText(name.Text());
}

HandlerList& FindOrAdd(MsgName name) {
  if (HandlerList* list = Find(name)) return *list;
  const auto id = static_cast<uint32_t>(kMsgCatalogueSize + g_extraLists.value.size());
  Ids().emplace(std::string(name.Text()), id);
  g_extraLists.value.push_back(std::make_unique<HandlerList>());
  return *g_extraLists.value.back();
}

// Every change of state goes through here, so `live` is set exactly while the state is kLive.
void SetState(Handler& h, Handler::State state) {
  h.state = state;
  h.live = state == Handler::State::kLive ? h.CallBack.Function() : nullptr;
}

// Out of line: a send only comes here for a handler it skips.
[[gnu::noinline]] void Remove(HandlerList& list, Handler& h) {
  SetState(h, Handler::State::kRemoved);  // a send in progress skips it
  list.hasRemoved = true;
}

bool Removed(const Handler& h) { return h.state == Handler::State::kRemoved; }

// For a handler not plainly live: whether to call it now; drops it when it cannot be called.
[[gnu::noinline]] bool StillCallable(HandlerList& list, Handler& h) {
  switch (h.state) {
    case Handler::State::kLive:
      return true;
    case Handler::State::kCheckTarget:
      if (h.CallBack.TargetAlive()) return true;
      break;
    case Handler::State::kOrphan:
    case Handler::State::kReceiverGone:
      break;
    case Handler::State::kRemoved:
      return false;
  }
  // A destroyed receiver or target would be freed memory; an orphan is never called.
  Remove(list, h);
  return false;
}

void SweepRemoved(HandlerList& list) {
  if (list.delivering > 0 || !list.hasRemoved) return;
  std::erase_if(list.handlers, Removed);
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
  // Handlers of destroyed receivers go first: a new receiver may live at a dead one's address
  // and must not be taken for it. Orphans and handlers whose target died go too.
  for (Handler& h : list.handlers) {
    if (h.state != Handler::State::kLive) StillCallable(list, h);
  }
  SweepRemoved(list);
  for (const Handler& h : list.handlers) {
    if (!Removed(h) && h.Receiver == self && h.CallBack == callback) {
      pc::Log::Info("RegisterMsg:" + std::string(msgName.Text()) + "allready Register");
      return;
    }
  }
  auto* component = dynamic_cast<pc::Component*>(self);
  Handler::State state = Handler::State::kLive;
  if (component == nullptr) {
    state = Handler::State::kOrphan;
  } else if (callback.tracksTarget_ && callback.alive_.Address() != component) {
    state = Handler::State::kCheckTarget;
  }
  Handler& handler = list.handlers.emplace_back();
  handler.Receiver = self;
  handler.CallBack = std::move(callback);
  SetState(handler, state);
  if (self != nullptr) self->registered_ = true;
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
    if (!Removed(h) && h.CallBack == callback) {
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
  // register, remove, destroy receivers or send while we walk: entries stay where they are
  // (removed ones are flagged), new ones sit above the start, and the array is re-read after
  // every call because a registration may have moved it. A plainly live handler costs one
  // test and one jump; the others take the out-of-line look.
  Delivery delivery(*list);
  for (size_t i = list->handlers.size(); i-- > 0;) {
    Handler& h = list->handlers[i];
    if (h.live != nullptr) [[likely]] {
      h.live(h.CallBack.Target(), args);
    } else if (StillCallable(*list, h)) {
      h.CallBack(args);
    }
  }
}

size_t MsgDispatcher::HandlerCount(MsgName msgName) {
  const HandlerList* list = Find(msgName);
  if (list == nullptr) return 0;
  return static_cast<size_t>(std::count_if(list->handlers.begin(), list->handlers.end(),
                                           [](const Handler& h) { return !Removed(h); }));
}

size_t MsgDispatcher::TotalHandlerCount() {
  size_t total = 0;
  ForEachList([&](const HandlerList& list) {
    for (const Handler& h : list.handlers) total += Removed(h) ? 0 : 1;
  });
  return total;
}

bool MsgDispatcher::HasList(MsgName msgName) {
  const HandlerList* list = Find(msgName);
  return list != nullptr && list->exists;
}

void MsgDispatcher::ForgetReceiver(const IMsgReceiver* receiver) {
  ForEachList([receiver](HandlerList& list) {
    for (Handler& h : list.handlers) {
      if (h.Receiver == receiver && !Removed(h)) SetState(h, Handler::State::kReceiverGone);
    }
  });
}

IMsgReceiver::~IMsgReceiver() {
  if (registered_) MsgDispatcher::ForgetReceiver(this);
}

void MsgDispatcher::Reset() {
  ForEachList([](HandlerList& list) { RemoveAll(list); });
}

}  // namespace Msg
