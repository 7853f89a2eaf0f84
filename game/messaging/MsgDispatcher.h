#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/messaging/MsgArgs.h"

namespace Msg {

// Marker interfaces: a component that registers handlers is a receiver, one that sends is a
// sender.
class IMsgReceiver {
 public:
  virtual ~IMsgReceiver() = default;
};
class IMsgSender {
 public:
  virtual ~IMsgSender() = default;
};

// A handler bound to one target object and one of its methods. Two callbacks are equal when
// they name the same target and the same method, so one made anew for the same pair finds
// the registered one.
class MsgCallback {
 public:
  MsgCallback() = default;

  template <class T>
  static MsgCallback Bind(T* target, void (T::*method)(const MsgArgs&)) {
    MsgCallback cb;
    if (target == nullptr || method == nullptr) return cb;
    cb.target_ = target;
    cb.methodType_ = std::type_index(typeid(method));
    static_assert(sizeof(method) <= kMethodBytes);
    std::memcpy(cb.method_.data(), &method, sizeof(method));
    if constexpr (std::is_base_of_v<pc::Component, T>) {
      cb.alive_ = pc::Ref<pc::Component>(target);
      cb.tracksTarget_ = true;
    }
    cb.call_ = [target, method](const MsgArgs& args) { (target->*method)(args); };
    return cb;
  }

  explicit operator bool() const { return static_cast<bool>(call_); }
  friend bool operator==(const MsgCallback& a, const MsgCallback& b) {
    return a.target_ == b.target_ && a.methodType_ == b.methodType_ && a.method_ == b.method_;
  }
  // False once a component target has been destroyed.
  bool TargetAlive() const { return !tracksTarget_ || static_cast<bool>(alive_); }
  void operator()(const MsgArgs& args) const { call_(args); }

 private:
  static constexpr size_t kMethodBytes = 2 * sizeof(void*);

  const void* target_ = nullptr;
  std::type_index methodType_ = std::type_index(typeid(void));
  std::array<unsigned char, kMethodBytes> method_{};
  pc::Ref<pc::Component> alive_;
  bool tracksTarget_ = false;
  std::function<void(const MsgArgs&)> call_;
};

// The process-wide message bus. Delivery is synchronous, the handler registered last is
// called first, and a message sent before its receiver registered is lost.
class MsgDispatcher {
 public:
  struct LogicMsgHandler {
    pc::Ref<pc::Component> Receiver;
    bool tracksReceiver = false;
    MsgCallback CallBack;
    bool removed = false;
  };

  static void RegisterLogicMsg(IMsgReceiver* self, std::string_view msgName, MsgCallback callback);
  // Removes every handler of the name, whoever registered it.
  static void UnRegisterAllLogicMsg(IMsgReceiver* self, std::string_view msgName);
  // Removes the first handler of the name whose callback equals `callback`.
  static void UnRegisterLogicMsg(IMsgReceiver* self, std::string_view msgName,
                                 const MsgCallback& callback);
  static void SendLogicMsg(IMsgSender* sender, std::string_view msgName,
                           const MsgArgs& args = MsgArgs());

  static size_t HandlerCount(std::string_view msgName);
  // Handlers of every message, dead receivers' included until a send or a registration drops
  // them.
  static size_t TotalHandlerCount();
  static bool HasList(std::string_view msgName);
  // Forgets every handler; for a new game in the same process (tests, the runner's restart).
  static void Reset();
};

}  // namespace Msg
