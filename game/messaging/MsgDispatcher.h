#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/messaging/MsgArgs.h"
#include "game/messaging/MsgRegisterName.h"

namespace Msg {

// Marker interfaces: a component that registers handlers is a receiver, one that sends is a
// sender. A receiver that registered marks its handlers when it is destroyed, so a send never
// has to ask whether a receiver still lives.
class IMsgReceiver {
 public:
  IMsgReceiver() = default;
  IMsgReceiver(const IMsgReceiver&) = default;
  IMsgReceiver& operator=(const IMsgReceiver&) = default;
  virtual ~IMsgReceiver();

 private:
  friend class MsgDispatcher;
  bool registered_ = false;
};
class IMsgSender {
 public:
  virtual ~IMsgSender() = default;
};

// A handler bound to one target object and one of its methods. Two callbacks are equal when
// they name the same target and the same method, so one made anew for the same pair finds
// the registered one. Calling one is a plain function call through a pointer: nothing is
// allocated when it is made and nothing is counted when it is copied or called.
class MsgCallback {
 public:
  MsgCallback() = default;

  template <class T>
  static MsgCallback Bind(T* target, void (T::*method)(const MsgArgs&)) {
    MsgCallback cb;
    if (target == nullptr || method == nullptr) return cb;
    cb.invoke_ = &Invoke<T>;
    cb.target_ = target;
    cb.methodType_ = std::type_index(typeid(method));
    static_assert(sizeof(method) <= kMethodBytes);
    std::memcpy(cb.method_.data(), &method, sizeof(method));
    if constexpr (std::is_base_of_v<pc::Component, T>) {
      cb.alive_ = pc::Ref<pc::Component>(target);
      cb.tracksTarget_ = true;
    }
    return cb;
  }

  explicit operator bool() const { return invoke_ != nullptr; }
  friend bool operator==(const MsgCallback& a, const MsgCallback& b) {
    return a.target_ == b.target_ && a.methodType_ == b.methodType_ && a.method_ == b.method_;
  }
  // False once a component target has been destroyed.
  bool TargetAlive() const { return !tracksTarget_ || static_cast<bool>(alive_); }
  void operator()(const MsgArgs& args) const { invoke_(target_, method_.data(), args); }

 private:
  friend class MsgDispatcher;
  static constexpr size_t kMethodBytes = 2 * sizeof(void*);
  using Invoker = void (*)(void* target, const unsigned char* method, const MsgArgs& args);

  // Reads the method before calling it, so the callback may be moved (its list may grow)
  // while the method runs.
  template <class T>
  static void Invoke(void* target, const unsigned char* method, const MsgArgs& args) {
    void (T::*m)(const MsgArgs&);
    std::memcpy(&m, method, sizeof(m));
    (static_cast<T*>(target)->*m)(args);
  }

  // What a call reads comes first.
  Invoker invoke_ = nullptr;
  void* target_ = nullptr;
  alignas(void*) std::array<unsigned char, kMethodBytes> method_{};
  std::type_index methodType_ = std::type_index(typeid(void));
  pc::Ref<pc::Component> alive_;
  bool tracksTarget_ = false;
};

// The process-wide message bus. Delivery is synchronous, the handler registered last is
// called first, and a message sent before its receiver registered is lost. A name's handlers
// sit in one array found by the name's id; a send walks it in place, from the end down.
class MsgDispatcher {
 public:
  // One registration. What a send reads sits in the first cache line: the handler's state and
  // the callback's function, target and method.
  struct alignas(64) LogicMsgHandler {
    enum class State : uint8_t {
      kLive,          // called by every send
      kCheckTarget,   // the callback's target is another component, which may die on its own
      kOrphan,        // registered without a component receiver: dropped at the next send
      kReceiverGone,  // its receiver was destroyed: never called, dropped at the next send
      kRemoved,       // unregistered; swept when no send of its name is running
    };
    State state = State::kLive;
    MsgCallback CallBack;
    const IMsgReceiver* Receiver = nullptr;
  };

  static void RegisterLogicMsg(IMsgReceiver* self, MsgName msgName, MsgCallback callback);
  // Removes every handler of the name, whoever registered it.
  static void UnRegisterAllLogicMsg(IMsgReceiver* self, MsgName msgName);
  // Removes the first handler of the name whose callback equals `callback`.
  static void UnRegisterLogicMsg(IMsgReceiver* self, MsgName msgName, const MsgCallback& callback);
  static void SendLogicMsg(IMsgSender* sender, MsgName msgName, const MsgArgs& args = MsgArgs());

  static size_t HandlerCount(MsgName msgName);
  // Handlers of every message, dead receivers' included until a send or a registration drops
  // them.
  static size_t TotalHandlerCount();
  static bool HasList(MsgName msgName);
  // Forgets every handler; for a new game in the same process (tests, the runner's restart).
  static void Reset();

 private:
  friend class IMsgReceiver;
  static void ForgetReceiver(const IMsgReceiver* receiver);
};

}  // namespace Msg
