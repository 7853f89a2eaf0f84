#pragma once

#include <memory>
#include <type_traits>

namespace pc {

// Anything a Ref can point at: it carries a token that dies with it.
class RefTarget {
 public:
  RefTarget() = default;
  RefTarget(const RefTarget&) = delete;
  RefTarget& operator=(const RefTarget&) = delete;

  std::weak_ptr<const void> LifetimeToken() const { return token_; }

 private:
  std::shared_ptr<const char> token_ = std::make_shared<const char>('\0');
};

// Weak, checked reference to a scene object, transform or component. Reads as empty once
// the target has been destroyed (at the end of the frame it was destroyed in), so code that
// holds one can never call into freed memory.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): reads like a pointer
  Ref(T* target)          // NOLINT(google-explicit-constructor)
      : ptr_(target) {
    if (target != nullptr) alive_ = target->LifetimeToken();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other)  // NOLINT(google-explicit-constructor)
      : ptr_(other.Get()) {
    if (ptr_ != nullptr) alive_ = other.Token();
  }

  T* Get() const { return alive_.expired() ? nullptr : ptr_; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() {
    ptr_ = nullptr;
    alive_.reset();
  }

  // Identity of the target, even after it died: lets lists find and drop dead entries.
  const void* Address() const { return ptr_; }
  const std::weak_ptr<const void>& Token() const { return alive_; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<const void> alive_;
};

}  // namespace pc
