/*
 * Gives the game typed reads and writes over the world's save store. Every access goes through
 * Store, and without a store writes are dropped and reads count as absent. The Try methods keep
 * "absent" apart from a stored zero or false, the Load methods fold the two together, and
 * LoadBounded adds a fallback and a range.
 */
#include "game/managers/SaveMgr.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/core/World.h"
#include "engine/save/SaveStore.h"

namespace Mgr {

void SaveMgr::OnCreated() {
  if (!instance_) instance_ = pc::Ref<SaveMgr>(this);
}

// Asks the world on each call instead of holding the pointer, so a change of store is noticed. The
// flag limits the warning to one for each SaveMgr, as every read and write comes through here.
pc::SaveStore* SaveMgr::Store() {
  pc::SaveStore* store = GetWorld().Save();
  if (store == nullptr && !warnedNoStore_) {
    warnedNoStore_ = true;
    pc::Log::Warning("No save file is open: progress of this run is not kept");
  }
  return store;
}

bool SaveMgr::HasKey(std::string_view key) {
  pc::SaveStore* store = Store();
  return store != nullptr && store->HasKey(key);
}

void SaveMgr::DeleteKey(std::string_view key) {
  if (pc::SaveStore* store = Store()) store->DeleteKey(key);
}

// SaveData casts every integer type except bool to int before calling this, so a caller's value
// has to fit an int.
void SaveMgr::SaveInt(std::string_view key, int value) {
  if (pc::SaveStore* store = Store()) store->SetInt(key, value);
}

void SaveMgr::SaveBool(std::string_view key, bool value) {
  if (pc::SaveStore* store = Store()) store->SetBool(key, value);
}

// A double passed to SaveData has already been rounded to float precision.
void SaveMgr::SaveFloat(std::string_view key, float value) {
  if (pc::SaveStore* store = Store()) store->SetFloat(key, value);
}

void SaveMgr::SaveString(std::string_view key, std::string_view value) {
  if (pc::SaveStore* store = Store()) store->SetString(key, value);
}

// A key of another type reads as absent in the store (with its warning); here that becomes
// the type's zero, the same as reading a key nobody wrote.
int SaveMgr::LoadInt(std::string_view key) { return TryInt(key).value_or(0); }

int32_t SaveMgr::LoadBounded(std::string_view key, int32_t fallback, int32_t low, int32_t high) {
  const std::optional<int> saved = TryInt(key);
  if (!saved) return fallback;
  // Needs low <= high, as std::clamp is undefined otherwise. With a range of 0 to 10, a saved 14
  // reads as 10. The stored value is left as it is, so the warning returns on each read until the
  // key is written again, and the fallback above is not clamped.
  const int32_t bounded = std::clamp(*saved, low, high);
  if (bounded != *saved) {
    pc::Log::Warning("Save key \"" + std::string(key) + "\" holds " + std::to_string(*saved) +
                     ", outside " + std::to_string(low) + " to " + std::to_string(high) +
                     "; reading it as " + std::to_string(bounded));
  }
  return bounded;
}

float SaveMgr::LoadBounded(std::string_view key, float fallback, float low, float high) {
  const std::optional<float> saved = TryFloat(key);
  if (!saved) return fallback;
  // NaN compares false with both bounds, so std::clamp would hand it back unchanged; it has to be
  // caught first. An infinity needs no such case, since it clamps to a bound.
  if (std::isnan(*saved)) {
    pc::Log::Warning("Save key \"" + std::string(key) + "\" holds no number; reading it as " +
                     pc::FormatShortestFixed(fallback));
    return fallback;
  }
  const float bounded = std::clamp(*saved, low, high);
  if (bounded != *saved) {
    pc::Log::Warning("Save key \"" + std::string(key) + "\" holds " +
                     pc::FormatShortestFixed(*saved) + ", outside " + pc::FormatShortestFixed(low) +
                     " to " + pc::FormatShortestFixed(high) + "; reading it as " +
                     pc::FormatShortestFixed(bounded));
  }
  return bounded;
}

bool SaveMgr::LoadBool(std::string_view key) { return TryBool(key).value_or(false); }

float SaveMgr::LoadFloat(std::string_view key) { return TryFloat(key).value_or(0.0f); }

std::optional<int> SaveMgr::TryInt(std::string_view key) {
  pc::SaveStore* store = Store();
  if (store == nullptr) return std::nullopt;
  auto v = store->GetInt(key);
  return v ? std::optional<int>(*v) : std::nullopt;
}

std::optional<bool> SaveMgr::TryBool(std::string_view key) {
  pc::SaveStore* store = Store();
  return store != nullptr ? store->GetBool(key) : std::nullopt;
}

std::optional<float> SaveMgr::TryFloat(std::string_view key) {
  pc::SaveStore* store = Store();
  return store != nullptr ? store->GetFloat(key) : std::nullopt;
}

// An absent key and a stored empty string look the same to the caller; HasKey tells them apart.
std::string SaveMgr::LoadString(std::string_view key) {
  pc::SaveStore* store = Store();
  return store != nullptr ? store->GetString(key).value_or(std::string()) : std::string();
}

}  // namespace Mgr
