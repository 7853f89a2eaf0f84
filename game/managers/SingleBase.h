#pragma once

#include <memory>

namespace Mgr {

// Base of the plain (non-scene) managers: one T, made on first use, living for the run.
template <class T>
class SingleBase {
 public:
  virtual ~SingleBase() = default;

  static T& Instance() {
    if (!instance_) instance_.reset(new T());
    return *instance_;
  }

  // A fresh manager for a new game in the same process (tests; the runner between runs).
  static void ResetInstance() { instance_.reset(); }

  virtual void InitManager() {}

 protected:
  SingleBase() = default;

 private:
  static inline std::unique_ptr<T> instance_;
};

}  // namespace Mgr
