/*
 * Finds which trigger contacts began, lasted or ended by merging two sorted lists, last step's
 * contacts and this step's overlaps. Both must be sorted by the same pair of order numbers, lower
 * number first, or contacts would be reported as ended and begun again.
 */
#include "engine/physics/TriggerContacts.h"

#include <algorithm>
#include <utility>

namespace pc::physics_detail {

void TriggerContacts::Update(const std::vector<OverlapPair>& overlaps,
                             std::vector<ContactReport>& reports) {
  next_.clear();
  size_t old = 0;
  auto endOld = [&](const Contact& c) {
    reports.push_back({ContactPhase::End, c.a, c.b, c.first, c.second});
  };
  for (const OverlapPair& pair : overlaps) {
    const uint64_t a = pair.a->order;
    const uint64_t b = pair.b->order;
    // Old contacts that sort before the new pair have no match left. Old (1,4), (2,3) against new
    // (1,4), (2,5) gives Persist (1,4), End (2,3), Begin (2,5).
    while (old < current_.size() && std::pair(current_[old].a, current_[old].b) < std::pair(a, b)) {
      endOld(current_[old++]);
    }
    const bool persists = old < current_.size() && current_[old].a == a && current_[old].b == b;
    if (persists) ++old;
    Contact contact{a, b, Ref<Collider>(pair.a->collider), Ref<Collider>(pair.b->collider)};
    reports.push_back({persists ? ContactPhase::Persist : ContactPhase::Begin, a, b, contact.first,
                       contact.second});
    next_.push_back(std::move(contact));
  }
  while (old < current_.size()) endOld(current_[old++]);
  current_.swap(next_);
}

void TriggerContacts::Forget(uint64_t order) {
  // remove_if keeps the remaining order, which the next merge relies on.
  current_.erase(std::remove_if(current_.begin(), current_.end(),
                                [&](const Contact& c) { return c.a == order || c.b == order; }),
                 current_.end());
}

bool TriggerContacts::Has(uint64_t a, uint64_t b) const {
  if (a > b) std::swap(a, b);
  return std::any_of(current_.begin(), current_.end(),
                     [&](const Contact& c) { return c.a == a && c.b == b; });
}

}  // namespace pc::physics_detail
