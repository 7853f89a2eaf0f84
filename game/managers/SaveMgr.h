#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace pc {
class SaveStore;
}

namespace Mgr {

// The game's face of the save file: typed values under string keys. Readers test HasKey
// first and bring their own default.
class SaveMgr : public pc::Component {
 public:
  static SaveMgr* Instance() { return instance_.Get(); }

  template <class T>
  void SaveData(std::string_view key, T value) {
    if constexpr (std::is_same_v<T, bool>) {
      SaveBool(key, value);
    } else if constexpr (std::is_integral_v<T>) {
      SaveInt(key, static_cast<int>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
      SaveFloat(key, static_cast<float>(value));
    } else {
      SaveString(key, std::string_view(value));
    }
  }

  template <class T>
  T LoadData(std::string_view key) {
    if constexpr (std::is_same_v<T, bool>) {
      return LoadBool(key);
    } else if constexpr (std::is_integral_v<T>) {
      return static_cast<T>(LoadInt(key));
    } else if constexpr (std::is_floating_point_v<T>) {
      return static_cast<T>(LoadFloat(key));
    } else {
      return LoadString(key);
    }
  }

  // The stored value, or `fallback` when the key is absent or holds another type (a value of
  // the wrong type reads as absent, so a reader's own default applies).
  template <class T>
  T LoadDataOr(std::string_view key, T fallback) {
    if constexpr (std::is_same_v<T, bool>) {
      return TryBool(key).value_or(fallback);
    } else if constexpr (std::is_integral_v<T>) {
      auto v = TryInt(key);
      return v ? static_cast<T>(*v) : fallback;
    } else {
      auto v = TryFloat(key);
      return v ? static_cast<T>(*v) : fallback;
    }
  }

  // The stored int within [low, high]: absent or of another type reads as `fallback`; a
  // value outside reads as the nearest bound, with a warning naming the key.
  int32_t LoadBounded(std::string_view key, int32_t fallback, int32_t low, int32_t high);
  // The same for a float key.
  float LoadBounded(std::string_view key, float fallback, float low, float high);

  bool HasKey(std::string_view key);
  void DeleteKey(std::string_view key);

 protected:
  void OnCreated() override;

 private:
  pc::SaveStore* Store();
  void SaveInt(std::string_view key, int value);
  void SaveBool(std::string_view key, bool value);
  void SaveFloat(std::string_view key, float value);
  void SaveString(std::string_view key, std::string_view value);
  int LoadInt(std::string_view key);
  bool LoadBool(std::string_view key);
  float LoadFloat(std::string_view key);
  std::string LoadString(std::string_view key);
  std::optional<int> TryInt(std::string_view key);
  std::optional<bool> TryBool(std::string_view key);
  std::optional<float> TryFloat(std::string_view key);

  static inline pc::Ref<SaveMgr> instance_;
  bool warnedNoStore_ = false;
};

}  // namespace Mgr
