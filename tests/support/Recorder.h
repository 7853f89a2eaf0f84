/*
 * Lets tests check the order of component hooks: each Recorder appends its label and the hook's
 * name to one shared list, read back through Journal(). Nothing here empties that list, so entries
 * pile up until a caller clears it.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/World.h"

namespace pctest {

// Shared journal of hook calls, written as "<label>.<hook>".
inline std::vector<std::string>& Journal() {
  // Being local to an inline function, this is one list for all source files that include the
  // header.
  static std::vector<std::string> journal;
  return journal;
}

// A component that writes every hook it receives into the journal.
class Recorder : public pc::Component {
 public:
  Recorder() { UseHooks(pc::kFrameHook | pc::kPhysicsStepHook | pc::kLateFrameHook); }
  explicit Recorder(std::string name) : Recorder() { label = std::move(name); }

  std::string label = "?";
  // While false, the frame, physics and late hooks still arrive but write nothing.
  bool recordFrames = false;
  pc::Ref<pc::SceneObject> other;

 protected:
  // The label is read at each call, so a hook that runs before it is set writes "?.created", for
  // example.
  void Note(const char* hook) { Journal().push_back(label + "." + hook); }
  void OnCreated() override { Note("created"); }
  void OnEnabled() override { Note("enabled"); }
  void OnDisabled() override { Note("disabled"); }
  void OnStarted() override { Note("started"); }
  void OnFrame() override {
    if (recordFrames) Note("frame");
  }
  void OnPhysicsStep() override {
    if (recordFrames) Note("physics");
  }
  void OnLateFrame() override {
    if (recordFrames) Note("late");
  }
  void OnDestroyed() override { Note("destroyed"); }
  void OnApplicationQuit() override { Note("quit"); }
};

inline void RegisterRecorder(pc::ComponentRegistry& registry) {
  registry.Register<Recorder>("Recorder")
      .Field("label", &Recorder::label)
      .Field("recordFrames", &Recorder::recordFrames)
      .Field("other", &Recorder::other);
}

}  // namespace pctest
