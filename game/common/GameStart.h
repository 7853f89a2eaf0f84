#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/messaging/MsgDispatcher.h"

namespace pc {
enum class PauseAsk;
}

namespace Mgr {
class SaveMgr;
}

// Boots a run: builds the saved island, opens the status panel, records the start.
//
// Where a person plays at a window it also runs the menus round the journey: the run opens
// on the title (the saved island standing still behind it) unless --skip-title says not to,
// the pause button pauses play under the pause panel (so do Escape, the window losing focus
// and a hidden page), and a start over throws the journey away and builds the game afresh.
// Headless runs, scripts and the built-in player meet none of it.
class GameStart : public pc::Component, public Msg::IMsgSender {
 public:
  static GameStart* Instance() { return instance_.Get(); }

  // The three settings keys: all a start over keeps.
  static bool IsSettingKey(std::string_view key);
  // A journey under way in the save: it has been played (IsFirstEnterGame, written once a
  // journey has begun) or has sailed past the first island.
  static bool SaveInProgress(Mgr::SaveMgr& save);

  // The title is up and the journey has not begun: play stands still and nothing of it is
  // written.
  bool OnTitle() const { return onTitle_; }
  // The pause panel is up (with whatever opened over it).
  bool Paused() const { return paused_; }
  // What the title found in the save when the run began.
  bool JourneyInProgress() const { return journeyInProgress_; }

  // Play on a fresh save, or Continue: the title goes and the journey runs.
  void BeginJourney();
  void Pause();
  void Resume();
  // Deletes every save key but the settings and builds the game scene anew: the journey
  // begins again on the first island, with nothing of the old one left in the scene or the
  // managers. Takes effect at the end of the frame.
  void StartOver();

 protected:
  void OnCreated() override;
  void OnStarted() override;
  void OnDestroyed() override;
  void OnApplicationQuit() override;

 private:
  void AnswerPause(pc::PauseAsk ask);
  // Closes the settings or the question over a menu; false when neither was open.
  bool CloseTopMenu();

  bool onTitle_ = false;
  bool paused_ = false;
  bool journeyInProgress_ = false;

  static inline pc::Ref<GameStart> instance_;
  // Set by a start over for the game scene it builds: that one goes straight into the fresh
  // journey, and forgets what the managers kept of the old scene.
  static inline bool startedOver_ = false;
};
