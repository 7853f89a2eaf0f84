#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "game/gameplay/ui/PanelBase.h"
#include "game/managers/Settings.h"

namespace pc {
class ComponentRegistry;
class SceneObject;
class UIImage;
class UIRect;
class UIText;
}  // namespace pc

namespace Pebblecove::GameLogic::UI {

// The menus round a journey: the title a run opens on, the pause button and the pause
// panel, the settings and the question before a journey is thrown away. Each only shows and
// asks; the game start (GameStart) runs the journey, pauses it and starts it over.

// The title: the game's name over the island, which stands still behind it. Continue is
// there only for a journey under way and names the island it reached; Play starts one
// afresh (asking first when that throws one away); Settings opens the settings over it.
class TitlePanel : public PanelBase {
 public:
  pc::Ref<pc::SceneObject> continueButton;
  pc::Ref<pc::UIText> txtContinueIsland;
  pc::Ref<pc::UIRect> playButton;
  pc::Ref<pc::UIRect> settingsButton;
  // Heights of the buttons over the screen's foot, from the top one down; without Continue
  // the other two take the first two places.
  float firstButtonY = 700.0f;
  float buttonStep = 190.0f;

  void OnStartPanel(const Msg::MsgArgs& args) override;

  // Shown with a journey under way.
  bool ShowsContinue() const;
  // "Island 3 · Butterfly Meadow": the island a journey reached (1 for the first).
  static std::string IslandLine(int levelIndex, const std::string& islandName);

  void OnClickPlay();
  void OnClickContinue();
  void OnClickSettings();

  static void Register(pc::ComponentRegistry& registry);
};

// The round button at the top left that pauses the journey.
class PauseButtonPanel : public PanelBase {
 public:
  void OnClickPause();
  static void Register(pc::ComponentRegistry& registry);
};

// Over a journey that stands still: Resume, Settings, Start over.
class PausePanel : public PanelBase {
 public:
  void OnStartPanel(const Msg::MsgArgs& args) override;
  void OnClickResume();
  void OnClickSettings();
  void OnClickStartOver();
  static void Register(pc::ComponentRegistry& registry);
};

// Sound effects, music and vibration, each On or Off, over whichever panel opened it; Back
// closes it and that panel is there again.
class SettingsPanel : public PanelBase {
 public:
  pc::Ref<pc::UIText> txtSoundEffects;
  pc::Ref<pc::UIText> txtMusic;
  pc::Ref<pc::UIText> txtVibration;
  // The pills behind those words: coloured when on, grey when off.
  pc::Ref<pc::UIImage> imgSoundEffects;
  pc::Ref<pc::UIImage> imgMusic;
  pc::Ref<pc::UIImage> imgVibration;

  void OnStartPanel(const Msg::MsgArgs& args) override;
  void OnEndPanel() override;

  // "On" or "Off".
  static const char* StateText(bool on);

  void OnClickSoundEffects() { Toggle(Mgr::Settings::Kind::SoundEffects); }
  void OnClickMusic() { Toggle(Mgr::Settings::Kind::Music); }
  void OnClickVibration() { Toggle(Mgr::Settings::Kind::Vibration); }
  void OnClickBack();

  static void Register(pc::ComponentRegistry& registry);

 protected:
  void OnDestroyed() override;

 private:
  void Toggle(Mgr::Settings::Kind kind);
  void ShowStates();
  void StopListening();

  Mgr::Settings::Handle listening_ = 0;
};

// "Start over? Your journey is lost; settings are kept." Yes starts the journey afresh on
// the first island; No closes the question.
class ConfirmPanel : public PanelBase {
 public:
  void OnStartPanel(const Msg::MsgArgs& args) override;
  void OnClickYes();
  void OnClickNo();
  static void Register(pc::ComponentRegistry& registry);
};

}  // namespace Pebblecove::GameLogic::UI
