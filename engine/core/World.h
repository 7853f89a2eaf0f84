#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace pc {

class ContentLibrary;
class SaveStore;
class Template;
class World;

// A subsystem that takes part in the frame (physics, tweens, animation, input, drawing).
// Each hook runs at its fixed place in the frame order; see World::Frame.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void OnInput(World& world) { (void)world; }
  // After the physics-step hooks of one fixed step: simulate, then report contacts.
  virtual void OnPhysicsSimulate(World& world, float dt) { (void)world, (void)dt; }
  virtual void OnTweens(World& world, float dt) { (void)world, (void)dt; }
  virtual void OnAnimation(World& world, float dt) { (void)world, (void)dt; }
  virtual void OnDraw(World& world) { (void)world; }
  // Called before a scene object is deleted (after its destroyed hooks).
  virtual void OnObjectDeleted(SceneObject& object) { (void)object; }
};

// A process-wide number for each component type a world is asked to keep a list of.
uint32_t NextComponentTypeId();
template <class T>
uint32_t ComponentTypeId() {
  static const uint32_t id = NextComponentTypeId();
  return id;
}

// The components of one type (and of every type deriving from it) that belong to a world, from
// the moment they are added to an object until they are deleted, in the order they were added.
// Built the first time the type is asked for; kept up to date from then on.
class ComponentList {
 public:
  using Accepts = bool (*)(Component&);
  explicit ComponentList(Accepts accepts) : accepts_(accepts) {}
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;

 private:
  friend class World;
  template <class T>
  friend class ComponentRange;

  void Drop(const Component& component);
  void Compact();

  Accepts accepts_;
  std::vector<Component*> items_;  // a null is one deleted while a walk was under way
  int walks_ = 0;
  bool holes_ = false;
};

// A walk over a ComponentList. It sees the components present when it began, less those deleted
// since; components added meanwhile wait for the next walk. Adding and deleting during the walk
// is safe: the list only closes its gaps once no walk is left.
template <class T>
class ComponentRange {
 public:
  explicit ComponentRange(ComponentList& list) : list_(list), end_(list.items_.size()) {
    ++list_.walks_;
  }
  ~ComponentRange() {
    if (--list_.walks_ == 0 && list_.holes_) list_.Compact();
  }
  ComponentRange(const ComponentRange&) = delete;
  ComponentRange& operator=(const ComponentRange&) = delete;

  class Iterator {
   public:
    Iterator(const std::vector<Component*>& items, size_t at, size_t end)
        : items_(&items), at_(at), end_(end) {
      Skip();
    }
    T* operator*() const { return static_cast<T*>((*items_)[at_]); }
    Iterator& operator++() {
      ++at_;
      Skip();
      return *this;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    void Skip() {
      while (at_ < end_ && (*items_)[at_] == nullptr) ++at_;
    }
    const std::vector<Component*>* items_;
    size_t at_;
    size_t end_;
  };

  Iterator begin() const { return Iterator(list_.items_, 0, end_); }
  Iterator end() const { return Iterator(list_.items_, end_, end_); }
  bool Empty() const { return begin() == end(); }

 private:
  ComponentList& list_;
  size_t end_;
};

struct WorldSettings {
  ContentLibrary* content = nullptr;
  SaveStore* save = nullptr;
  uint32_t seed = 1;
  // A person plays at a window: the game may stop for its menus (a title, a pause screen).
  // Off for headless runs, scripts and the built-in player, which nothing may stop.
  bool menus = false;
  // With menus: the run opens on the game's title (off with --skip-title).
  bool title = false;
};

// Why the window asks the game to pause: Escape, the window losing focus, the system sending
// the game to the background (a hidden page).
enum class PauseAsk { Key, FocusLost, Background };

// One running game: scenes and their objects, the lifecycle of components, time, timed
// routines, the engine systems, and the frame loop that ties them together.
class World {
 public:
  static constexpr float kPhysicsStep = 0.02f;
  static constexpr float kMaxPhysicsPerFrame = 0.1f;

  explicit World(WorldSettings settings = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- services
  ContentLibrary* Content() const { return settings_.content; }
  SaveStore* Save() const { return settings_.save; }
  Random& Rng() { return random_; }

  // --- objects
  // A new empty object, active, under `parent` or as a root of the newest scene.
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  // Copies a template under `parent` (or at the root): builds the tree, binds it, names the
  // root "<template>(Clone)", then runs the created and enabled hooks before returning.
  SceneObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);
  // Deferred to the end of the frame; the object keeps working until then.
  void Destroy(SceneObject& object);
  void Destroy(Component& component);
  // Active objects only, the first in scene order. By tag through the world's index of tags.
  SceneObject* Find(std::string_view name) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
  // "Root/Child/Grandchild" from the scene roots; finds inactive objects too.
  SceneObject* FindByPath(std::string_view path) const;
  // In scene order; a walk over every object. ComponentsOf reads the kept list instead.
  template <class T>
  std::vector<T*> FindComponents(bool includeInactive = false) const {
    std::vector<T*> found;
    for (const auto& root : roots_) {
      auto part = root->GetComponentsInChildren<T>(includeInactive);
      found.insert(found.end(), part.begin(), part.end());
    }
    return found;
  }
  // Every component of type T (or derived from it) on an object of this world, active or not,
  // also on objects still being built from a template: callers filter by what they need
  // (IsActiveAndEnabled, ActiveInHierarchy, IsChildOf). In the order they were added; see
  // ComponentRange for what a walk sees when components come and go during it.
  template <class T>
  ComponentRange<T> ComponentsOf() const {
    static_assert(std::is_base_of_v<Component, T>, "ComponentsOf lists components");
    return ComponentRange<T>(ListFor(
        ComponentTypeId<T>(), +[](Component& c) { return dynamic_cast<T*>(&c) != nullptr; }));
  }
  // Whether `a` comes before `b` in scene order (roots in order, each object before its
  // children, children in order). Both in this world's scene.
  bool Precedes(const SceneObject& a, const SceneObject& b) const;
  const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
  void MarkSurvivesSceneLoads(SceneObject& root) { root.survivesSceneLoads_ = true; }

  // --- scenes (by build index)
  int SceneCount() const { return static_cast<int>(loadedScenes_.size()); }
  bool IsSceneLoaded(int buildIndex) const;
  // Loads at once (boot, tests). Returns false if the scene cannot be read.
  bool LoadSceneNow(int buildIndex, bool additive = true);
  // Loads at the end of the frame.
  void LoadScene(int buildIndex, bool additive);
  // At the end of the frame: destroys the scene's roots (those not marked to survive scene
  // loads) and builds it anew; other scenes stay.
  void ReloadScene(int buildIndex);

  // --- time
  // Game time and delta of the current phase: inside physics steps and contact reports the
  // fixed step, elsewhere the frame's.
  double Time() const { return inPhysics_ ? physicsTime_ : time_; }
  float DeltaTime() const { return inPhysics_ ? kPhysicsStep : deltaTime_; }
  int64_t FrameCount() const { return frameCount_; }
  bool InPhysicsStep() const { return inPhysics_; }

  // --- timed routines
  // Calls `action` once, when `wait` seconds of game time have passed, and never in the frame
  // that started it. Dropped if the owner is destroyed or its object deactivated first.
  uint64_t StartRoutine(Component& owner, float wait, std::function<void()> action);
  void StopRoutine(uint64_t id);
  int PendingRoutineCount() const { return static_cast<int>(routines_.size()); }

  // --- menus and the play pause
  bool Menus() const { return settings_.menus; }
  bool TitleAtStart() const { return settings_.menus && settings_.title; }
  void SetMenus(bool menus, bool title) {
    settings_.menus = menus;
    settings_.title = title;
  }
  // While play is paused the game stands still: no physics, frame or late hooks, timed
  // routines, tweens or animation, and game time does not move. Input is still routed (the
  // UI's buttons work), components that became live still start, the end of the frame still
  // destroys and loads, and the picture is drawn: menus over a game that waits. `hushed`
  // asks the window to pause the sound too.
  void SetPlayPaused(bool paused, bool hushed = true) {
    playPaused_ = paused;
    playHushed_ = paused && hushed;
  }
  bool PlayPaused() const { return playPaused_; }
  bool PlayHushed() const { return playHushed_; }
  // The game's answer when the window asks for a pause; without one the window pauses its
  // clock itself. Cleared with an empty function.
  void SetPauseHandler(std::function<void(PauseAsk)> handler) {
    pauseHandler_ = std::move(handler);
  }
  // False when nobody answers.
  bool AskPause(PauseAsk ask) {
    if (!pauseHandler_) return false;
    auto handler = pauseHandler_;  // the answer may replace the handler
    handler(ask);
    return true;
  }

  // --- frame
  void Frame(float dt);
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }
  // Quit hooks of every component on an active object, in scene order.
  void RunQuitPass() { RunSavePass(false); }
  // The same hooks for a checkpoint: everything is written as a quit would write it at this
  // moment, and the game runs on unchanged (a hook asks SavingCheckpoint() to tell).
  void RunCheckpointPass() { RunSavePass(true); }
  bool SavingCheckpoint() const { return savingCheckpoint_; }
  // Asks for a checkpoint after this frame (an unlock, a purchase, a chest, a trip).
  void RequestCheckpoint() { checkpointRequested_ = true; }
  bool TakeCheckpointRequest() { return std::exchange(checkpointRequested_, false); }
  // Disables and destroys everything now (after the quit pass, or from the destructor).
  void Teardown();

  // --- systems
  template <class T, class... Args>
  T& AddSystem(Args&&... args) {
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *system;
    systemIndex_[std::type_index(typeid(T))] = system.get();
    systems_.push_back(std::move(system));
    return ref;
  }
  template <class T>
  T* GetSystem() const {
    auto it = systemIndex_.find(std::type_index(typeid(T)));
    return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Used by SceneObject, Component and Transform.
  void Reparent(SceneObject& object, SceneObject* newParent);
  void MoveSibling(SceneObject& object, int index);
  int RootIndex(const SceneObject& root) const;
  void OnComponentAdded(Component& component);
  // Before a component is deleted: it leaves the kept lists.
  void ForgetComponent(Component& component);
  void OnTagChanged(SceneObject& object, std::string_view oldTag);
  void ForgetTag(SceneObject& object);
  void OnActiveChanged(SceneObject& object);
  void OnEnabledChanged(Component& component);
  int NewestSceneIndex() const;

 private:
  struct Routine {
    uint64_t id = 0;
    Ref<Component> owner;
    double resumeAt = 0.0;
    int64_t startFrame = 0;
    std::function<void()> action;
  };
  struct SceneLoad {
    int buildIndex = 0;
    bool additive = true;
    bool reload = false;
  };
  using HookList = std::vector<Component*>;

  void PhysicsStep();
  void StartFlush();
  void RunHookList(HookList& list, void (Component::*hook)());
  void ResumeRoutines();
  void EndOfFrame();
  void ActivateTree(SceneObject& object);
  void DeactivateTree(SceneObject& object);
  void MakeLive(Component& component);
  void MakeNotLive(Component& component);
  void DestroyNow(SceneObject& object);
  void DestroyComponentNow(Component& component);
  void RunDestroyedHooks(SceneObject& object);
  std::unique_ptr<SceneObject> Detach(SceneObject& object);
  void Attach(std::unique_ptr<SceneObject> object, SceneObject* parent, int sceneIndex);
  void UnloadOtherScenes();
  // By index: a system may install another while it runs (Screen::Of, TweenSystem::Of install
  // on first use), which grows the list; the newcomer takes part from that pass on.
  template <class Fn>
  void ForEachSystem(const Fn& fn) {
    for (size_t i = 0; i < systems_.size(); ++i) fn(*systems_[i]);
  }

  struct TagHash {
    using is_transparent = void;
    size_t operator()(std::string_view tag) const { return std::hash<std::string_view>{}(tag); }
  };
  ComponentList& ListFor(uint32_t typeId, ComponentList::Accepts accepts) const;
  // The first active object in scene with the tag, by a walk (for "Untagged", left unindexed).
  SceneObject* WalkForTag(std::string_view tag) const;
  bool InScene(const SceneObject& object) const;

  WorldSettings settings_;
  Random random_;

  // Declared before the objects, so they outlive every object the world deletes.
  mutable std::vector<Component*> allComponents_;  // in the order added; null once deleted
  mutable size_t deletedComponents_ = 0;
  mutable std::vector<std::unique_ptr<ComponentList>> lists_;
  mutable std::vector<int> listByType_;  // ComponentTypeId -> index in lists_, -1 if none
  std::unordered_map<std::string, std::vector<SceneObject*>, TagHash, std::equal_to<>> tagIndex_;

  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<int> loadedScenes_;
  std::vector<SceneLoad> pendingLoads_;

  HookList frameHooks_;
  HookList physicsHooks_;
  HookList lateHooks_;
  std::vector<Ref<Component>> pendingStarts_;

  std::vector<Ref<SceneObject>> destroyQueue_;
  std::vector<Ref<Component>> destroyComponentQueue_;

  std::vector<Routine> routines_;
  uint64_t nextRoutineId_ = 1;

  double time_ = 0.0;
  double physicsTime_ = 0.0;
  double accumulator_ = 0.0;
  float deltaTime_ = 0.0f;
  int64_t frameCount_ = 0;
  bool inPhysics_ = false;
  bool quitRequested_ = false;
  bool tornDown_ = false;
  bool savingCheckpoint_ = false;
  bool checkpointRequested_ = false;
  bool playPaused_ = false;
  bool playHushed_ = false;
  std::function<void(PauseAsk)> pauseHandler_;
  void RunSavePass(bool checkpoint);
  void UnloadScene(int buildIndex);

  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::unordered_map<std::type_index, EngineSystem*> systemIndex_;
};

}  // namespace pc
