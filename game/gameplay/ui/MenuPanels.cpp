/*
 * Runs the menus around a journey: apart from the pause button, the panels here raise themselves
 * above their siblings when opened, and their clicks go on to GameStart or the panel manager.
 * Whether a journey is under way is asked of GameStart each time rather than remembered. Play
 * during a journey and Start over both lead to ConfirmPanel, whose Yes is the one place here that
 * calls StartOver. SettingsPanel follows the shared settings while it is open and has to let go of
 * them on closing or destruction.
 */
#include "game/gameplay/ui/MenuPanels.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/ClickRegistry.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "game/common/GameStart.h"
#include "game/gameplay/levels/LevelBase.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/UIMgr.h"

namespace Pebblecove::GameLogic::UI {

namespace {

// Panel has to be spelled out by the caller, as it cannot be deduced from the nested braces. The
// name passed here repeats the one given to the component registry, so renaming a panel means
// changing both strings.
template <class Panel>
void RegisterClicks(pc::ComponentRegistry& r, const char* name,
                    std::initializer_list<std::pair<const char*, void (Panel::*)()>> methods) {
  pc::ClickRegistry& clicks = pc::ClickRegistry::Of(r);
  for (const auto& [method, fn] : methods) clicks.Register<Panel>(name, method, fn);
}

constexpr pc::Color kOnColor{0.3f, 0.75f, 0.42f, 1.0f};
constexpr pc::Color kOffColor{0.62f, 0.65f, 0.7f, 1.0f};

// A menu is drawn over the menus and panels opened before it, even those built after it.
void RaiseToTop(PanelBase& panel) {
  pc::Transform& t = panel.GetTransform();
  // The last of four children has index 3, hence the minus one. A panel without a parent has no
  // siblings to pass and stays put.
  if (pc::Transform* parent = t.Parent()) t.SetSiblingIndex(parent->ChildCount() - 1);
}

}  // namespace

// --- title -----------------------------------------------------------------------------

std::string TitlePanel::IslandLine(int levelIndex, const std::string& islandName) {
  // The index counts from zero while the player counts from one: index 0 reads "Island 1". An
  // unnamed island gets no dot after its number.
  std::string line = "Island " + std::to_string(levelIndex + 1);
  if (!islandName.empty()) line += " \u00b7 " + islandName;
  return line;
}

// Reads back what OnStartPanel last set on the button, so it does not notice a journey that begins
// or ends while the title stays open.
bool TitlePanel::ShowsContinue() const {
  return continueButton && continueButton->ActiveSelf();
}

void TitlePanel::OnStartPanel(const Msg::MsgArgs& args) {
  PanelBase::OnStartPanel(args);
  RaiseToTop(*this);
  GameStart* start = GameStart::Instance();
  const bool inProgress = start != nullptr && start->JourneyInProgress();
  if (continueButton) continueButton->SetActive(inProgress);
  // The island behind the title is the one the save reached.
  Mgr::LevelsMgr* levels = Mgr::LevelsMgr::Instance();
  if (inProgress && levels != nullptr && txtContinueIsland) {
    // The level may be absent although a journey exists; the line then carries the number alone.
    Level::LevelBase* level = levels->GetLevel();
    txtContinueIsland->SetText(
        IslandLine(levels->currentLevelIndex, level != nullptr ? level->islandName : ""));
  }
  // With the default heights, a journey puts Play at 510 and Settings at 320, leaving 700 for
  // Continue. Without one they sit at 605 and 415: the half step keeps the pair centred on 510,
  // the middle of the three-button column.
  float y = firstButtonY - (inProgress ? 0.0f : buttonStep * 0.5f);
  if (inProgress) y -= buttonStep;
  for (pc::UIRect* button : {playButton.Get(), settingsButton.Get()}) {
    // A missing button takes no slot, so the one after it moves up instead of leaving a gap.
    if (button == nullptr) continue;
    button->SetAnchoredPosition({button->AnchoredPosition().x, y});
    y -= buttonStep;
  }
}

void TitlePanel::OnClickPlay() {
  GameStart* start = GameStart::Instance();
  if (start == nullptr) return;
  if (start->JourneyInProgress()) {
    // A journey under way is not thrown away without a question.
    Mgr::UIMgr::Instance().OpenPanel(PanelType::ConfirmPanel);
    return;
  }
  start->BeginJourney();
}

// Ends in the same BeginJourney call as Play but asks nothing. It does not check for a journey
// itself; it relies on OnStartPanel hiding the button when there is none.
void TitlePanel::OnClickContinue() {
  if (GameStart* start = GameStart::Instance()) start->BeginJourney();
}

void TitlePanel::OnClickSettings() { Mgr::UIMgr::Instance().OpenPanel(PanelType::SettingsPanel); }

void TitlePanel::Register(pc::ComponentRegistry& r) {
  r.Register<TitlePanel>("TitlePanel")
      .Field("isUIRootJoystick", &PanelBase::isUIRootJoystick)
      .Field("continueButton", &TitlePanel::continueButton)
      .Field("txtContinueIsland", &TitlePanel::txtContinueIsland)
      .Field("playButton", &TitlePanel::playButton)
      .Field("settingsButton", &TitlePanel::settingsButton)
      .Field("firstButtonY", &TitlePanel::firstButtonY)
      .Field("buttonStep", &TitlePanel::buttonStep);
  RegisterClicks<TitlePanel>(r, "TitlePanel",
                             {{"OnClickPlay", &TitlePanel::OnClickPlay},
                              {"OnClickContinue", &TitlePanel::OnClickContinue},
                              {"OnClickSettings", &TitlePanel::OnClickSettings}});
}

// --- pause -----------------------------------------------------------------------------

void PausePanel::OnStartPanel(const Msg::MsgArgs& args) {
  PanelBase::OnStartPanel(args);
  RaiseToTop(*this);
}

void ConfirmPanel::OnStartPanel(const Msg::MsgArgs& args) {
  PanelBase::OnStartPanel(args);
  RaiseToTop(*this);
}

// This panel has no OnStartPanel of its own, so it is not raised and menus opened later can cover
// it.
void PauseButtonPanel::OnClickPause() {
  if (GameStart* start = GameStart::Instance()) start->Pause();
}

void PauseButtonPanel::Register(pc::ComponentRegistry& r) {
  r.Register<PauseButtonPanel>("PauseButtonPanel")
      .Field("isUIRootJoystick", &PanelBase::isUIRootJoystick);
  RegisterClicks<PauseButtonPanel>(r, "PauseButtonPanel",
                                   {{"OnClickPause", &PauseButtonPanel::OnClickPause}});
}

void PausePanel::OnClickResume() {
  if (GameStart* start = GameStart::Instance()) start->Resume();
}

void PausePanel::OnClickSettings() { Mgr::UIMgr::Instance().OpenPanel(PanelType::SettingsPanel); }

// Nothing is closed here: the question opens above the pause panel, and No leads back to it.
void PausePanel::OnClickStartOver() { Mgr::UIMgr::Instance().OpenPanel(PanelType::ConfirmPanel); }

void PausePanel::Register(pc::ComponentRegistry& r) {
  r.Register<PausePanel>("PausePanel").Field("isUIRootJoystick", &PanelBase::isUIRootJoystick);
  RegisterClicks<PausePanel>(r, "PausePanel",
                             {{"OnClickResume", &PausePanel::OnClickResume},
                              {"OnClickSettings", &PausePanel::OnClickSettings},
                              {"OnClickStartOver", &PausePanel::OnClickStartOver}});
}

// --- settings --------------------------------------------------------------------------

const char* SettingsPanel::StateText(bool on) { return on ? "On" : "Off"; }

void SettingsPanel::OnStartPanel(const Msg::MsgArgs& args) {
  PanelBase::OnStartPanel(args);
  RaiseToTop(*this);
  // Zero means not listening. The test keeps a second opening without a close in between from
  // adding another listener whose handle would overwrite the first.
  if (listening_ == 0) {
    pc::Ref<SettingsPanel> self(this);
    listening_ = Mgr::Settings::Instance().Listen([self] {
      if (self) self->ShowStates();
    });
  }
  ShowStates();
}

void SettingsPanel::OnEndPanel() { StopListening(); }

// Covers a panel destroyed while still open. After an ordinary close the handle is already zero
// and this does nothing.
void SettingsPanel::OnDestroyed() { StopListening(); }

void SettingsPanel::StopListening() {
  if (listening_ == 0) return;
  Mgr::Settings::Instance().Unlisten(listening_);
  listening_ = 0;
}

// Reads all three states from the settings on each call, so the panel holds no copy that could go
// stale. Word and pill are tested separately, and either may be missing from the template.
void SettingsPanel::ShowStates() {
  const Mgr::Settings& settings = Mgr::Settings::Instance();
  const auto show = [](pc::UIText* text, pc::UIImage* pill, bool on) {
    if (text != nullptr) text->SetText(StateText(on));
    if (pill != nullptr) pill->SetColor(on ? kOnColor : kOffColor);
  };
  show(txtSoundEffects.Get(), imgSoundEffects.Get(), settings.SoundEffects());
  show(txtMusic.Get(), imgMusic.Get(), settings.Music());
  show(txtVibration.Get(), imgVibration.Get(), settings.Vibration());
}

void SettingsPanel::Toggle(Mgr::Settings::Kind kind) {
  Mgr::Settings::Instance().Toggle(kind);
  // Redraws at once rather than relying on the listener; if that has run too, the same values are
  // simply written again.
  ShowStates();
}

void SettingsPanel::OnClickBack() { Mgr::UIMgr::Instance().Close(PanelType::SettingsPanel); }

void SettingsPanel::Register(pc::ComponentRegistry& r) {
  r.Register<SettingsPanel>("SettingsPanel")
      .Field("isUIRootJoystick", &PanelBase::isUIRootJoystick)
      .Field("txtSoundEffects", &SettingsPanel::txtSoundEffects)
      .Field("txtMusic", &SettingsPanel::txtMusic)
      .Field("txtVibration", &SettingsPanel::txtVibration)
      .Field("imgSoundEffects", &SettingsPanel::imgSoundEffects)
      .Field("imgMusic", &SettingsPanel::imgMusic)
      .Field("imgVibration", &SettingsPanel::imgVibration);
  RegisterClicks<SettingsPanel>(r, "SettingsPanel",
                                {{"OnClickSoundEffects", &SettingsPanel::OnClickSoundEffects},
                                 {"OnClickMusic", &SettingsPanel::OnClickMusic},
                                 {"OnClickVibration", &SettingsPanel::OnClickVibration},
                                 {"OnClickBack", &SettingsPanel::OnClickBack}});
}

// --- the question ----------------------------------------------------------------------

void ConfirmPanel::OnClickYes() {
  // The question goes away before the journey is started over, and it closes even when there is no
  // GameStart to ask.
  Mgr::UIMgr::Instance().Close(PanelType::ConfirmPanel);
  if (GameStart* start = GameStart::Instance()) start->StartOver();
}

void ConfirmPanel::OnClickNo() { Mgr::UIMgr::Instance().Close(PanelType::ConfirmPanel); }

void ConfirmPanel::Register(pc::ComponentRegistry& r) {
  r.Register<ConfirmPanel>("ConfirmPanel")
      .Field("isUIRootJoystick", &PanelBase::isUIRootJoystick);
  RegisterClicks<ConfirmPanel>(r, "ConfirmPanel", {{"OnClickYes", &ConfirmPanel::OnClickYes},
                                                   {"OnClickNo", &ConfirmPanel::OnClickNo}});
}

}  // namespace Pebblecove::GameLogic::UI
