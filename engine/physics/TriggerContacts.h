#pragma once

// Inside of the physics module: the trigger contacts that last from step to step.

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/BulletScene.h"

namespace pc::physics_detail {

enum class ContactPhase : uint8_t { Begin, Persist, End };

// One report to deliver after a step. The colliders are named by their joining order too, so
// a collider that left and came back during delivery is not mistaken for the old one.
struct ContactReport {
  ContactPhase phase = ContactPhase::Begin;
  uint64_t firstOrder = 0;
  uint64_t secondOrder = 0;
  Ref<Collider> first;
  Ref<Collider> second;
};

// The contacts of the last step, keyed by the joining order of both colliders (lower first).
class TriggerContacts {
 public:
  // Compares this step's overlaps (sorted by order) with the last step's, appends the reports
  // in that same order, and keeps the overlaps as the current contacts.
  void Update(const std::vector<OverlapPair>& overlaps, std::vector<ContactReport>& reports);
  // The collider left the physics: its contacts are gone without an end report.
  void Forget(uint64_t order);

  int Count() const { return static_cast<int>(current_.size()); }
  bool Has(uint64_t a, uint64_t b) const;

 private:
  struct Contact {
    uint64_t a = 0;
    uint64_t b = 0;
    Ref<Collider> first;
    Ref<Collider> second;
  };
  std::vector<Contact> current_;  // sorted by (a, b)
  std::vector<Contact> next_;     // reused between steps
};

}  // namespace pc::physics_detail
