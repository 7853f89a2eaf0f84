#pragma once

#include <string>

namespace pc {

class SaveStore;
class World;

// The game's own rules about its state (--check-invariants), asked after every frame. A rule
// that breaks stops the run at once: exit status kInvariantBrokenStatus and one line naming the
// rule, the object and the values, with the save left as the last checkpoint wrote it.
class InvariantCheck {
 public:
  virtual ~InvariantCheck() = default;
  // After a frame, before any checkpoint it leads to: empty while every rule holds.
  virtual std::string AfterFrame(World& world) = 0;
  // After a checkpoint has landed: empty while the save holds what the game's state would
  // write, key by key.
  virtual std::string AfterCheckpoint(World& world, SaveStore& save) = 0;
};

// The exit status of a run stopped by a broken rule: neither a bad flag (2) nor a save that
// could not be written (1).
inline constexpr int kInvariantBrokenStatus = 3;

}  // namespace pc
