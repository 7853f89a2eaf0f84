/*
 * Runs a game world: it owns the trees of objects, calls the hooks of their components at fixed
 * points and drives physics steps and frames. A component becomes live when it is enabled on an
 * active object; it then enters the hook lists and waits in a queue until the next flush starts
 * it. Hooks may add, move, switch off or destroy things at almost any moment, so walks go by index
 * or over weak references, and removals leave nulls to be swept later. Destroy and scene load
 * requests wait for the end of the frame, where destruction comes before loading.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"

namespace pc {
namespace {

// Float sums of frame times drift; a routine due within this much of now is due.
constexpr double kTimeEpsilon = 1e-6;

// Switching a component off can happen inside a hook that RunHookList is calling from this very
// list. Blanking the slot leaves later entries where they are, so the index walk skips nobody. A
// component not in the list is ignored.
void RemoveFromList(std::vector<Component*>& list, const Component* c) {
  auto it = std::find(list.begin(), list.end(), c);
  if (it != list.end()) *it = nullptr;  // compacted after the walk that owns the list
}

// Takes the references before any hook runs, the object first and then its children in order.
// Callers test each one before use, because a hook may delete objects that are still ahead in the
// list.
void CollectPreorder(SceneObject& object, std::vector<Ref<SceneObject>>& out) {
  out.emplace_back(&object);
  for (const auto& child : object.Children()) CollectPreorder(*child, out);
}

std::atomic<uint32_t> gNextComponentTypeId{0};

// Number of parents above the object; a root gives 0.
int Depth(const SceneObject* object) {
  int depth = 0;
  for (; object->Parent() != nullptr; object = object->Parent()) ++depth;
  return depth;
}

}  // namespace

uint32_t NextComponentTypeId() { return gNextComponentTypeId.fetch_add(1); }

// ---------------------------------------------------------------- kept lists

void ComponentList::Drop(const Component& component) {
  auto it = std::find(items_.begin(), items_.end(), &component);
  if (it == items_.end()) return;
  // With no walk under way the gap closes at once and the order stays. During a walk an erase
  // would shift entries under the iterators and make their fixed end too large, so a null is left
  // for the last ComponentRange to clear.
  if (walks_ == 0) {
    items_.erase(it);
  } else {
    *it = nullptr;
    holes_ = true;
  }
}

void ComponentList::Compact() {
  items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
  holes_ = false;
}

// The first request for a type scans all components in the order they were added; afterwards
// OnComponentAdded and ForgetComponent keep the list current. Queries on a const world can get
// here, which is why the tables are mutable.
ComponentList& World::ListFor(uint32_t typeId, ComponentList::Accepts accepts) const {
  if (typeId < listByType_.size() && listByType_[typeId] >= 0) {
    return *lists_[static_cast<size_t>(listByType_[typeId])];
  }
  // Type numbers are shared by the whole process, so they may arrive with gaps: asking for type 5
  // on an empty table makes six entries, all -1 until the next lines fill the last one.
  if (typeId >= listByType_.size()) listByType_.resize(typeId + 1, -1);
  const size_t index = lists_.size();
  listByType_[typeId] = static_cast<int>(index);
  // Held by pointer so that a list keeps its address when lists_ grows: a ComponentRange in the
  // middle of a walk holds a reference to it.
  lists_.push_back(std::make_unique<ComponentList>(accepts));
  ComponentList& list = *lists_.back();
  for (Component* c : allComponents_) {
    if (c == nullptr || !accepts(*c)) continue;
    list.items_.push_back(c);
    // The bit records membership, so ForgetComponent need not search lists the component is not
    // in. Shifting a 64-bit value by 64 or more is undefined, hence the limit.
    if (index < 64) c->typeLists_ |= uint64_t{1} << index;
  }
  return list;
}

// Must run while the component still exists, since it reads its slot and list bits. UINT32_MAX
// means it holds no slot, so a second call does nothing.
void World::ForgetComponent(Component& c) {
  if (c.worldSlot_ == UINT32_MAX) return;
  allComponents_[c.worldSlot_] = nullptr;
  c.worldSlot_ = UINT32_MAX;
  ++deletedComponents_;
  for (size_t i = 0; i < lists_.size(); ++i) {
    // Past the 64 bits a component has for its lists, each list is searched.
    if (i >= 64 || (c.typeLists_ & (uint64_t{1} << i)) != 0) lists_[i]->Drop(c);
  }
  c.typeLists_ = 0;
  // Close the gaps once they are most of the list (the slots are renumbered).
  if (deletedComponents_ > 256 && deletedComponents_ * 2 > allComponents_.size()) {
    // With 600 slots the 301st deletion gets here (602 > 600), while a list with 256 deletions or
    // fewer is left alone. The write position never passes the read position, so no pointer is
    // overwritten before it has been read, and the order of adding is kept.
    size_t kept = 0;
    for (Component* other : allComponents_) {
      if (other == nullptr) continue;
      other->worldSlot_ = static_cast<uint32_t>(kept);
      allComponents_[kept++] = other;
    }
    allComponents_.resize(kept);
    deletedComponents_ = 0;
  }
}

// Lifts the deeper object to the depth of the other, then climbs both together until they are
// siblings, whose order in the list decides. An object does not precede itself, which std::sort
// needs from its comparison in FindAllWithTag.
bool World::Precedes(const SceneObject& a, const SceneObject& b) const {
  if (&a == &b) return false;
  const SceneObject* x = &a;
  const SceneObject* y = &b;
  const int depthA = Depth(x);
  const int depthB = Depth(y);
  // At most one of these two loops runs: with depths 3 and 1, x climbs two levels and y stays.
  for (int d = depthA; d > depthB; --d) x = x->parent_;
  for (int d = depthB; d > depthA; --d) y = y->parent_;
  if (x == y) return depthA < depthB;  // one holds the other: the holder comes first
  // Two different roots both have a null parent, so the climb ends there at the latest and roots_
  // is searched.
  while (x->parent_ != y->parent_) {
    x = x->parent_;
    y = y->parent_;
  }
  const auto& siblings = x->parent_ != nullptr ? x->parent_->children_ : roots_;
  for (const auto& sibling : siblings) {
    if (sibling.get() == x) return true;
    if (sibling.get() == y) return false;
  }
  return false;
}

// ---------------------------------------------------------------- tags

bool World::InScene(const SceneObject& object) const {
  // Only the topmost object carries the mark: Attach sets it on roots and Detach clears it. A tree
  // that is not attached therefore answers false at every depth.
  const SceneObject* at = &object;
  while (at->parent_ != nullptr) at = at->parent_;
  return at->sceneRoot_;
}

// Called once the object already has its new tag; the old one is passed in to find the entry to
// remove. Entries stand in the order objects were tagged, not in scene order, so the lookups sort
// that out themselves.
void World::OnTagChanged(SceneObject& object, std::string_view oldTag) {
  if (oldTag != kUntagged) {
    auto it = tagIndex_.find(oldTag);
    if (it != tagIndex_.end()) {
      auto& tagged = it->second;
      tagged.erase(std::remove(tagged.begin(), tagged.end(), &object), tagged.end());
    }
  }
  if (object.Tag() == kUntagged) return;
  // Looked up by view first, which TagHash allows without building a string; a key is only made
  // for a tag not seen before.
  auto it = tagIndex_.find(std::string_view(object.Tag()));
  if (it == tagIndex_.end())
    it = tagIndex_.emplace(object.Tag(), std::vector<SceneObject*>{}).first;
  it->second.push_back(&object);
}

void World::ForgetTag(SceneObject& object) {
  if (object.Tag() == kUntagged) return;
  auto it = tagIndex_.find(std::string_view(object.Tag()));
  if (it == tagIndex_.end()) return;
  auto& tagged = it->second;
  tagged.erase(std::remove(tagged.begin(), tagged.end(), &object), tagged.end());
}

World::World(WorldSettings settings) : settings_(settings), random_(settings.seed) {}

// Hooks that run during teardown can still use the world's members here, as none has been
// destroyed yet. After an explicit Teardown this call returns at once.
World::~World() { Teardown(); }

// ---------------------------------------------------------------- objects

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
  auto object = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& ref = *object;
  Attach(std::move(object), parent, NewestSceneIndex());
  return ref;
}

// Gives nullptr unless the template builds exactly one root; whatever was built is then freed on
// return. The name is set before the hooks run, so they already see it.
SceneObject* World::Instantiate(const Template& tmpl, Transform* parent) {
  std::vector<std::unique_ptr<SceneObject>> built = tmpl.Build(*this);
  if (built.size() != 1) return nullptr;
  std::unique_ptr<SceneObject> root = std::move(built.front());
  root->SetName(tmpl.Name() + "(Clone)");
  SceneObject* raw = root.get();
  Attach(std::move(root), parent != nullptr ? &parent->Object() : nullptr, NewestSceneIndex());
  if (raw->ActiveInHierarchy()) ActivateTree(*raw);
  return raw;
}

// The whole subtree is flagged but only its top is queued, because deleting the top takes the rest
// along. A later call for the same object or a flagged descendant does nothing.
void World::Destroy(SceneObject& object) {
  if (object.destroyPending_) return;
  std::vector<Ref<SceneObject>> subtree;
  CollectPreorder(object, subtree);
  for (auto& o : subtree) o->destroyPending_ = true;
  destroyQueue_.emplace_back(&object);
}

void World::Destroy(Component& component) {
  if (component.destroyPending_) return;
  component.destroyPending_ = true;
  destroyComponentQueue_.emplace_back(&component);
}

namespace {

// Searches parents before children and stops at the first hit. An inactive object hides its whole
// subtree, so starting from a root it is enough to test each object's own flag.
template <class Pred>
SceneObject* FindActive(SceneObject& object, const Pred& pred) {
  if (!object.ActiveSelf()) return nullptr;
  if (pred(object)) return &object;
  for (const auto& child : object.Children()) {
    if (SceneObject* hit = FindActive(*child, pred)) return hit;
  }
  return nullptr;
}

template <class Pred>
void FindAllActive(SceneObject& object, const Pred& pred, std::vector<SceneObject*>& out) {
  if (!object.ActiveSelf()) return;
  if (pred(object)) out.push_back(&object);
  for (const auto& child : object.Children()) FindAllActive(*child, pred, out);
}

}  // namespace

SceneObject* World::Find(std::string_view name) const {
  for (const auto& root : roots_) {
    if (SceneObject* hit = FindActive(*root, [&](SceneObject& o) { return o.Name() == name; })) {
      return hit;
    }
  }
  return nullptr;
}

SceneObject* World::WalkForTag(std::string_view tag) const {
  for (const auto& root : roots_) {
    if (SceneObject* hit = FindActive(*root, [&](SceneObject& o) { return o.CompareTag(tag); })) {
      return hit;
    }
  }
  return nullptr;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
  if (tag == kUntagged) return WalkForTag(tag);
  auto it = tagIndex_.find(tag);
  if (it == tagIndex_.end()) return nullptr;
  // One pass that keeps the earliest match so far, which avoids sorting when a single object is
  // wanted.
  SceneObject* first = nullptr;
  for (SceneObject* object : it->second) {
    if (!InScene(*object) || !object->ActiveInHierarchy()) continue;
    if (first == nullptr || Precedes(*object, *first)) first = object;
  }
  return first;
}

std::vector<SceneObject*> World::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> found;
  if (tag == kUntagged) {
    for (const auto& root : roots_) {
      FindAllActive(
          *root, [&](SceneObject& o) { return o.CompareTag(tag); }, found);
    }
    return found;
  }
  auto it = tagIndex_.find(tag);
  if (it == tagIndex_.end()) return found;
  for (SceneObject* object : it->second) {
    if (InScene(*object) && object->ActiveInHierarchy()) found.push_back(object);
  }
  std::sort(found.begin(), found.end(),
            [&](const SceneObject* a, const SceneObject* b) { return Precedes(*a, *b); });
  return found;
}

// A leading slash is optional: "/Root/Child/Grandchild" looks for roots named "Root" and hands
// "Child/Grandchild" to Transform::Find. Roots may share a name, so if the rest of the path is not
// under one, the next is tried.
SceneObject* World::FindByPath(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const size_t slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  for (const auto& root : roots_) {
    if (root->Name() != rootName) continue;
    if (slash == std::string_view::npos) return root.get();
    if (Transform* t = root->GetTransform().Find(path.substr(slash + 1))) return &t->Object();
  }
  return nullptr;
}

// ---------------------------------------------------------------- hierarchy

void World::Reparent(SceneObject& object, SceneObject* newParent) {
  if (object.parent_ == newParent) return;
  // The walk starts at the new parent itself, so putting an object under itself is refused too.
  // Without this check the tree would own itself in a ring and no root would lead to it.
  for (SceneObject* at = newParent; at != nullptr; at = at->parent_) {
    if (at == &object) {
      Log::Warning("Cannot put \"" + object.Name() + "\" under its own descendant \"" +
                   newParent->Name() + "\"");
      return;
    }
  }
  // Activity and scene are read before the move, because both can depend on the parents. Hooks run
  // afterwards, and only if the object's effective state flipped.
  const bool wasActive = object.ActiveInHierarchy();
  const int sceneIndex = object.SceneIndex();
  Attach(Detach(object), newParent, sceneIndex);
  const bool isActive = object.ActiveInHierarchy();
  if (wasActive && !isActive) DeactivateTree(object);
  if (!wasActive && isActive) ActivateTree(object);
}

// The index counts positions after the object has been taken out. Moving A in [A, B, C] to 2
// leaves [B, C] and inserts at the end, giving [B, C, A]; 9 is clamped to the same place and -1 to
// the front.
void World::MoveSibling(SceneObject& object, int index) {
  auto& list = object.parent_ != nullptr ? object.parent_->children_ : roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& o) { return o.get() == &object; });
  if (it == list.end()) return;
  std::unique_ptr<SceneObject> owned = std::move(*it);
  list.erase(it);
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, std::move(owned));
}

int World::RootIndex(const SceneObject& root) const {
  for (size_t i = 0; i < roots_.size(); ++i) {
    if (roots_[i].get() == &root) return static_cast<int>(i);
  }
  return -1;
}

// Hands ownership to the caller; dropping the result deletes the object. It must be in its
// parent's list or among the roots. No hooks run here, so callers see to activation themselves.
std::unique_ptr<SceneObject> World::Detach(SceneObject& object) {
  auto& list = object.parent_ != nullptr ? object.parent_->children_ : roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& o) { return o.get() == &object; });
  assert(it != list.end());
  std::unique_ptr<SceneObject> owned = std::move(*it);
  list.erase(it);
  object.parent_ = nullptr;
  object.sceneRoot_ = false;
  object.transform_.MarkWorldStale();
  return owned;
}

// Adds the object as the last sibling and runs no hooks. The scene index is stored on roots only
// and ignored under a parent. All fields are set before the move, which empties `object`.
void World::Attach(std::unique_ptr<SceneObject> object, SceneObject* parent, int sceneIndex) {
  object->parent_ = parent;
  object->transform_.MarkWorldStale();
  if (parent != nullptr) {
    parent->children_.push_back(std::move(object));
  } else {
    object->sceneIndex_ = sceneIndex;
    object->sceneRoot_ = true;
    roots_.push_back(std::move(object));
  }
}

int World::NewestSceneIndex() const { return loadedScenes_.empty() ? 0 : loadedScenes_.back(); }

// ---------------------------------------------------------------- lifecycle

void World::OnComponentAdded(Component& component) {
  component.worldSlot_ = static_cast<uint32_t>(allComponents_.size());
  allComponents_.push_back(&component);
  // Lists are filled before the checks below, so a component on an inactive or unattached object
  // is listed even though its hooks have not run.
  for (size_t i = 0; i < lists_.size(); ++i) {
    ComponentList& list = *lists_[i];
    if (!list.accepts_(component)) continue;
    list.items_.push_back(&component);
    if (i < 64) component.typeLists_ |= uint64_t{1} << i;
  }
  SceneObject& object = component.Object();
  // Objects still being built from a template are not in the scene yet: their hooks run
  // when the finished tree is attached.
  if (object.parent_ == nullptr && !object.sceneRoot_) return;
  if (!object.ActiveInHierarchy()) return;
  component.created_ = true;
  component.OnCreated();
  // The state is tested again because OnCreated may have disabled the component, deactivated its
  // object or already brought it live.
  if (component.enabled_ && !component.live_ && object.ActiveInHierarchy()) MakeLive(component);
}

void World::OnActiveChanged(SceneObject& object) {
  if (object.ActiveInHierarchy()) {
    ActivateTree(object);
  } else {
    DeactivateTree(object);
  }
}

// A component whose created hook has not run is left alone; ActivateTree reads its enabled flag
// when it creates it.
void World::OnEnabledChanged(Component& component) {
  if (!component.created_ || !component.Object().ActiveInHierarchy()) return;
  if (component.enabled_ && !component.live_) MakeLive(component);
  if (!component.enabled_ && component.live_) MakeNotLive(component);
}

// Each component is created and enabled in turn, then the active children follow, so a parent's
// hooks come before those of its children. Components already created or live are not given those
// hooks again.
void World::ActivateTree(SceneObject& object) {
  const Ref<SceneObject> self(&object);
  auto& components = object.components_;
  // The size is read on every round, so components added by a hook are reached as well.
  for (size_t i = 0; i < components.size(); ++i) {
    if (!self || !object.ActiveInHierarchy()) return;
    Component& c = *components[i];
    if (!c.created_) {
      c.created_ = true;
      c.OnCreated();
      if (!self) return;
    }
    if (c.enabled_ && !c.live_ && object.ActiveInHierarchy()) MakeLive(c);
  }
  // Hooks below can add, move or delete children, so the walk uses a copy of the list and skips
  // those that have gone or changed parent.
  std::vector<Ref<SceneObject>> children;
  for (const auto& child : object.children_) children.emplace_back(child.get());
  for (auto& child : children) {
    if (child && child->parent_ == &object && child->activeSelf_) ActivateTree(*child);
  }
}

// Goes into inactive children too: the live flag alone decides whether a disabled hook runs, so
// components that were not live hear nothing.
void World::DeactivateTree(SceneObject& object) {
  const Ref<SceneObject> self(&object);
  for (size_t i = 0; i < object.components_.size(); ++i) {
    if (!self) return;
    Component& c = *object.components_[i];
    if (c.live_) MakeNotLive(c);
  }
  std::vector<Ref<SceneObject>> children;
  for (const auto& child : object.children_) children.emplace_back(child.get());
  for (auto& child : children) {
    if (child && child->parent_ == &object) DeactivateTree(*child);
  }
}

// The flag and the lists are set before OnEnabled, so a component that disables itself there is
// taken out again properly. OnEnabled runs at once, while OnStarted waits for StartFlush.
void World::MakeLive(Component& c) {
  c.live_ = true;
  if ((c.hooks_ & kFrameHook) != 0) frameHooks_.push_back(&c);
  if ((c.hooks_ & kPhysicsStepHook) != 0) physicsHooks_.push_back(&c);
  if ((c.hooks_ & kLateFrameHook) != 0) lateHooks_.push_back(&c);
  // startQueued_ keeps a component that is switched off and on before the flush from standing in
  // the queue twice.
  if (!c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    pendingStarts_.emplace_back(&c);
  }
  c.OnEnabled();
}

// A queued start is left in place; StartFlush drops it if the component is still not live by then.
void World::MakeNotLive(Component& c) {
  c.live_ = false;
  RemoveFromList(frameHooks_, &c);
  RemoveFromList(physicsHooks_, &c);
  RemoveFromList(lateHooks_, &c);
  c.OnDisabled();
}

void World::StartFlush() {
  // Starting can create components that must start in this same flush, after the one that
  // created them; so repeat until nothing is pending.
  while (!pendingStarts_.empty()) {
    // Hooks push onto pendingStarts_ while the batch runs, which would upset a walk over that
    // vector itself.
    std::vector<Ref<Component>> batch;
    batch.swap(pendingStarts_);
    for (auto& ref : batch) {
      Component* c = ref.Get();
      if (c == nullptr) continue;
      c->startQueued_ = false;
      if (c->started_ || !c->live_) continue;  // a disabled one queues again when enabled
      c->started_ = true;
      c->OnStarted();
    }
  }
}

void World::RunHookList(HookList& list, void (Component::*hook)()) {
  // Only those present when the walk begins; newcomers have not started yet anyway.
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = list[i];
    // Components that went live since the last flush are listed but not started, so they are
    // passed over until a flush has run.
    if (c == nullptr || !c->started_ || !c->live_) continue;
    (c->*hook)();
  }
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

// ---------------------------------------------------------------- destruction

void World::RunDestroyedHooks(SceneObject& object) {
  // Every destroyed hook in the subtree runs before the first system is told, so the hooks can
  // still use what the systems keep for these objects. A component that was never created gets no
  // destroyed hook.
  std::vector<Ref<SceneObject>> subtree;
  CollectPreorder(object, subtree);
  for (auto& o : subtree) {
    if (!o) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.created_) {
        c.created_ = false;  // destroyed runs once
        c.OnDestroyed();
      }
    }
  }
  for (auto& o : subtree) {
    if (!o) continue;
    ForEachSystem([&](EngineSystem& system) { system.OnObjectDeleted(*o); });
  }
}

// Disabled hooks come first, then destroyed hooks while the tree is still whole, then the
// deletion. Either set of hooks may delete the object, so the reference is tested after each.
void World::DestroyNow(SceneObject& object) {
  const Ref<SceneObject> self(&object);
  DeactivateTree(object);
  if (!self) return;
  RunDestroyedHooks(object);
  if (!self) return;
  std::unique_ptr<SceneObject> owned = Detach(object);
  owned.reset();
}

void World::DestroyComponentNow(Component& c) {
  if (c.live_) MakeNotLive(c);
  if (c.created_) {
    c.created_ = false;
    c.OnDestroyed();
  }
  auto& list = c.object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
  if (it == list.end()) return;
  // Must come before the erase, which deletes the component; `c` may not be touched after that.
  ForgetComponent(c);
  list.erase(it);
}

void World::EndOfFrame() {
  // Hooks run here can ask for more destruction, so this repeats until both queues are empty. Each
  // queue is swapped out first because those requests append to it. An object already deleted
  // along with its parent reads as null and is skipped.
  while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
    std::vector<Ref<Component>> components;
    components.swap(destroyComponentQueue_);
    for (auto& c : components) {
      if (c) DestroyComponentNow(*c);
    }
    std::vector<Ref<SceneObject>> objects;
    objects.swap(destroyQueue_);
    for (auto& o : objects) {
      if (o) DestroyNow(*o);
    }
  }
  std::vector<SceneLoad> loads;
  // Loads asked for by the hooks of a scene loaded here land in the emptied queue and wait for the
  // end of the next frame.
  loads.swap(pendingLoads_);
  for (const SceneLoad& load : loads) {
    if (load.reload) UnloadScene(load.buildIndex);
    LoadSceneNow(load.buildIndex, load.additive);
  }
}

// ---------------------------------------------------------------- scenes

bool World::IsSceneLoaded(int buildIndex) const {
  return std::find(loadedScenes_.begin(), loadedScenes_.end(), buildIndex) != loadedScenes_.end();
}

// Roots marked to survive stay, yet no scene counts as loaded afterwards, not even one whose roots
// remain.
void World::UnloadOtherScenes() {
  std::vector<Ref<SceneObject>> doomed;
  for (const auto& root : roots_) {
    if (!root->survivesSceneLoads_) doomed.emplace_back(root.get());
  }
  for (auto& o : doomed) {
    if (o) DestroyNow(*o);
  }
  loadedScenes_.clear();
}

bool World::LoadSceneNow(int buildIndex, bool additive) {
  if (settings_.content == nullptr) {
    Log::Error("No content folder: cannot load scene " + std::to_string(buildIndex));
    return false;
  }
  // The scene is read before anything is unloaded, so a failed load leaves the current scenes in
  // place.
  std::shared_ptr<const Template> scene = settings_.content->LoadScene(buildIndex);
  if (!scene) return false;
  if (!additive) UnloadOtherScenes();
  std::vector<std::unique_ptr<SceneObject>> roots = scene->Build(*this);
  // Recorded before the hooks run, so objects they create without a parent are assigned to this
  // scene through NewestSceneIndex.
  loadedScenes_.push_back(buildIndex);
  std::vector<SceneObject*> attached;
  // All roots are attached before the first created hook, which can therefore find objects under
  // later roots.
  for (auto& root : roots) {
    attached.push_back(root.get());
    Attach(std::move(root), nullptr, buildIndex);
  }
  // Every created hook of the scene runs before any start: starts wait for the next flush.
  std::vector<Ref<SceneObject>> refs(attached.begin(), attached.end());
  for (auto& root : refs) {
    if (root && root->ActiveSelf()) ActivateTree(*root);
  }
  return true;
}

void World::LoadScene(int buildIndex, bool additive) {
  pendingLoads_.push_back({buildIndex, additive});
}

void World::ReloadScene(int buildIndex) {
  // The flags are additive and reload: the load is additive so that the other scenes stay.
  pendingLoads_.push_back({buildIndex, true, true});
}

void World::UnloadScene(int buildIndex) {
  std::vector<Ref<SceneObject>> doomed;
  for (const auto& root : roots_) {
    if (root->sceneIndex_ == buildIndex && !root->survivesSceneLoads_) {
      doomed.emplace_back(root.get());
    }
  }
  for (auto& o : doomed) {
    if (o) DestroyNow(*o);
  }
  // Removes every entry with this index, also when the scene was loaded more than once.
  std::erase(loadedScenes_, buildIndex);
}

// ---------------------------------------------------------------- routines

uint64_t World::StartRoutine(Component& owner, float wait, std::function<void()> action) {
  // Ids count up from 1, so 0 never names a routine.
  Routine r;
  r.id = nextRoutineId_++;
  r.owner = Ref<Component>(&owner);
  r.resumeAt = Time() + static_cast<double>(wait);
  r.startFrame = frameCount_;
  r.action = std::move(action);
  routines_.push_back(std::move(r));
  return routines_.back().id;
}

// Only empties the action, because a routine may call this while ResumeRoutines walks the vector;
// the sweep there removes the entry, and until then it is still counted as pending. An action that
// is already running finishes.
void World::StopRoutine(uint64_t id) {
  for (Routine& r : routines_) {
    if (r.id == id) r.action = nullptr;
  }
}

void World::ResumeRoutines() {
  // Routines started by an action are appended past this count and wait for a later frame.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    Routine& r = routines_[i];
    if (!r.action) continue;
    Component* owner = r.owner.Get();
    // Disabling the owner alone does not drop the routine; its object has to be inactive or the
    // owner gone.
    if (owner == nullptr || !owner->Object().ActiveInHierarchy()) {
      r.action = nullptr;
      continue;
    }
    // A routine started in frame 10 with no wait is held back in that frame and runs in frame 11.
    // With the tolerance, one due at 1.0 already runs at 0.9999995.
    if (r.startFrame >= frameCount_ || time_ + kTimeEpsilon < r.resumeAt) continue;
    // Moved out because the action may grow routines_ and so relocate the function while it runs.
    // The explicit clear is needed too: a moved-from std::function is not guaranteed to be empty.
    std::function<void()> action = std::move(r.action);
    r.action = nullptr;
    action();  // may start routines: `r` is not used after this
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const Routine& r) { return !r.action; }),
                  routines_.end());
}

// ---------------------------------------------------------------- frame

void World::PhysicsStep() {
  // While this is set, Time and DeltaTime answer with the fixed-step clock, for the started hooks,
  // the step hooks and the simulation alike.
  inPhysics_ = true;
  physicsTime_ += kPhysicsStep;
  StartFlush();
  RunHookList(physicsHooks_, &Component::OnPhysicsStep);
  ForEachSystem([&](EngineSystem& system) { system.OnPhysicsSimulate(*this, kPhysicsStep); });
  inPhysics_ = false;
}

void World::Frame(float dt) {
  ++frameCount_;
  // The accumulator is left alone as well, so no physics steps pile up during a pause.
  if (playPaused_) {
    // The game waits under its menus: their input and the picture go on, its time does not.
    deltaTime_ = 0.0f;
    ForEachSystem([&](EngineSystem& system) { system.OnInput(*this); });
    StartFlush();
    ForEachSystem([&](EngineSystem& system) { system.OnDraw(*this); });
    EndOfFrame();
    return;
  }
  deltaTime_ = dt;
  time_ += dt;

  ForEachSystem([&](EngineSystem& system) { system.OnInput(*this); });

  // A frame of 0.05 s on an empty accumulator runs two steps and carries 0.01 s over. One of 0.5 s
  // is cut to 0.1 s, five steps, so a slow frame cannot cause ever more physics work; game time
  // still advances by the full dt.
  accumulator_ = std::min(accumulator_ + dt, static_cast<double>(kMaxPhysicsPerFrame));
  while (accumulator_ + kTimeEpsilon >= kPhysicsStep) {
    accumulator_ -= kPhysicsStep;
    PhysicsStep();
  }

  // Flushes again for components that went live during input or physics, so they get their frame
  // hook in this same frame. Late hooks follow routines, tweens and animation and so see the
  // results of all three before the picture is drawn.
  StartFlush();
  RunHookList(frameHooks_, &Component::OnFrame);
  ResumeRoutines();
  ForEachSystem([&](EngineSystem& system) { system.OnTweens(*this, dt); });
  ForEachSystem([&](EngineSystem& system) { system.OnAnimation(*this, dt); });
  RunHookList(lateHooks_, &Component::OnLateFrame);
  ForEachSystem([&](EngineSystem& system) { system.OnDraw(*this); });
  EndOfFrame();
}

void World::RunSavePass(bool checkpoint) {
  savingCheckpoint_ = checkpoint;
  std::vector<Ref<SceneObject>> order;
  for (const auto& root : roots_) CollectPreorder(*root, order);
  // A hook may delete objects, even its own, so each reference is tested before use and again
  // after every hook. Components that were never created are passed over.
  for (auto& o : order) {
    if (!o || !o->ActiveInHierarchy()) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.created_) c.OnApplicationQuit();
      if (!o) break;
    }
  }
  savingCheckpoint_ = false;
}

void World::Teardown() {
  if (tornDown_) return;
  // Set first, so that a call from a hook or from the destructor returns at once. Dropping the
  // pending loads next keeps EndOfFrame, which finishes the queued destruction, from building a
  // new scene.
  tornDown_ = true;
  pendingLoads_.clear();
  EndOfFrame();
  std::vector<Ref<SceneObject>> roots;
  for (const auto& root : roots_) roots.emplace_back(root.get());
  for (auto& root : roots) {
    if (root) DestroyNow(*root);
  }
  routines_.clear();
  pendingStarts_.clear();
  loadedScenes_.clear();
}

}  // namespace pc
