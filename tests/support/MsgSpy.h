/*
 * Records message traffic for tests to inspect. Listen ties a name to the next free handler, that
 * handler appends name and arguments to one shared list, and the query methods filter the list by
 * name. Call Listen before the message is sent, since nothing earlier is kept.
 */
#pragma once

#include <cassert>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "game/messaging/MsgDispatcher.h"

namespace pctest {

// Listens to the named messages and keeps every delivery, in order.
class MsgSpy : public pc::Component, public Msg::IMsgReceiver {
 public:
  struct Delivery {
    std::string name;
    Msg::MsgArgs args;
  };

  void Listen(std::string_view name) {
    // Stored before registering, because handler N reads names_[N] on delivery: the third name
    // gets slot 2 and On2.
    names_.emplace_back(name);
    // The bus tells callbacks apart by method, so each name gets a method slot of its own.
    const size_t slot = names_.size() - 1;
    // A seventh name needs another handler, another kMakers entry and a higher limit here.
    assert(slot < 6);
    Msg::MsgDispatcher::RegisterLogicMsg(this, name, MakeCallback(slot));
  }

  std::vector<Delivery> deliveries;

  // Takes argument 0 of each matching delivery, oldest first; no match gives an empty vector.
  std::vector<float> Floats(std::string_view name) const {
    std::vector<float> values;
    for (const Delivery& d : deliveries) {
      if (d.name == name) values.push_back(d.args.Float(0));
    }
    return values;
  }
  std::vector<int> Ints(std::string_view name) const {
    std::vector<int> values;
    for (const Delivery& d : deliveries) {
      if (d.name == name) values.push_back(d.args.Int(0));
    }
    return values;
  }
  int Count(std::string_view name) const {
    int n = 0;
    for (const Delivery& d : deliveries) n += d.name == name ? 1 : 0;
    return n;
  }

 private:
  Msg::MsgCallback MakeCallback(size_t slot);

  void On0(const Msg::MsgArgs& a) { deliveries.push_back({names_[0], a}); }
  void On1(const Msg::MsgArgs& a) { deliveries.push_back({names_[1], a}); }
  void On2(const Msg::MsgArgs& a) { deliveries.push_back({names_[2], a}); }
  void On3(const Msg::MsgArgs& a) { deliveries.push_back({names_[3], a}); }
  void On4(const Msg::MsgArgs& a) { deliveries.push_back({names_[4], a}); }
  void On5(const Msg::MsgArgs& a) { deliveries.push_back({names_[5], a}); }

  std::vector<std::string> names_;
};

inline Msg::MsgCallback MsgSpy::MakeCallback(size_t slot) {
  using Maker = Msg::MsgCallback (*)(MsgSpy*);
  // Bind needs its method at compile time, so the run-time slot picks a ready-made instance;
  // entries must stay in handler order.
  static constexpr Maker kMakers[] = {
      &Msg::MsgCallback::Bind<&MsgSpy::On0, MsgSpy>, &Msg::MsgCallback::Bind<&MsgSpy::On1, MsgSpy>,
      &Msg::MsgCallback::Bind<&MsgSpy::On2, MsgSpy>, &Msg::MsgCallback::Bind<&MsgSpy::On3, MsgSpy>,
      &Msg::MsgCallback::Bind<&MsgSpy::On4, MsgSpy>, &Msg::MsgCallback::Bind<&MsgSpy::On5, MsgSpy>};
  return kMakers[slot](this);
}

}  // namespace pctest
