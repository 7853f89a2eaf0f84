#pragma once

#include <typeinfo>
#include <vector>

#include "engine/core/Ref.h"
#include "game/gameplay/areas/AreaBase.h"
#include "game/managers/SingleBase.h"

namespace Mgr {

// Registry of the current island's ponds, grasslands and boat, in registration order. It
// does not own them: a destroyed area stays listed (and reads as empty) until Clear.
class AreaMgr : public SingleBase<AreaMgr> {
 public:
  using AreaBase = Pebblecove::GameLogic::AreaBase;

  std::vector<pc::Ref<AreaBase>> areaBases;

  void SetArea(AreaBase* areaBase);
  // The first live entry whose class is exactly T (a subclass of T does not match).
  template <class T>
  T* GetArea() const {
    for (const auto& area : areaBases) {
      AreaBase* base = area.Get();
      if (base != nullptr && typeid(*base) == typeid(T)) return static_cast<T*>(base);
    }
    return nullptr;
  }
  // True when no registered area has anything left to catch (and for an empty list).
  bool GetAreaResAmount() const;
  void Clear() { areaBases.clear(); }

 private:
  friend class SingleBase<AreaMgr>;
  AreaMgr() = default;
};

}  // namespace Mgr
