/*
 * Shows the winning card in one of two looks and acts on its single button. Opening the panel
 * stores the template's texts and size once, reads the arguments to choose the look, fills it in
 * and assigns the click callback. The click then either builds the next level and returns to the
 * main panel, or marks the journey complete and lets the boat depart. journeyEnd_ and boat_ carry
 * that choice from the opening to the click.
 */
#include "game/gameplay/ui/WinPanel.h"

#include <cmath>
#include <cstdio>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "game/common/EventTriggerListener.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/areas/BoatArea.h"
#include "game/helpers/TransformHelper.h"
#include "game/managers/LevelsMgr.h"
#include "game/managers/UIMgr.h"

namespace Pebblecove::GameLogic::UI {

namespace {

void SetText(const pc::Ref<pc::UIText>& text, const std::string& value) {
  if (text) text->SetText(value);
}

}  // namespace

std::string FormatJourneyTime(float seconds) {
  // NaN and infinity are screened out before the cast, since converting them to an integer is
  // undefined; they read as 0:00, as do negative times. 425.9 is cut to 425 and gives "7:05"; 3729
  // gives 1 hour, 62 % 60 = 2 minutes and 9 seconds, "1:02:09".
  const long long whole =
      std::isfinite(seconds) && seconds > 0.0f ? static_cast<long long>(std::floor(seconds)) : 0;
  const long long h = whole / 3600;
  const long long m = (whole / 60) % 60;
  const long long s = whole % 60;
  char out[48];
  if (h > 0) {
    std::snprintf(out, sizeof out, "%lld:%02lld:%02lld", h, m, s);
  } else {
    std::snprintf(out, sizeof out, "%lld:%02lld", m, s);
  }
  return out;
}

Msg::MsgArgs WinPanel::JourneyEndArgs(float seconds, int32_t coinsEarned, int32_t islandsSailed,
                                      BoatArea* boat) {
  // OnStartPanel reads these by position, so the order here and its indexes must change together.
  return Msg::MsgArgs::Of(kJourneyEnd, seconds, coinsEarned, islandsSailed,
                          static_cast<pc::Component*>(boat));
}

void WinPanel::OnStartPanel(const Msg::MsgArgs& args) {
  PanelBase::OnStartPanel(args);
  btnNext = Helper::TransformHelper::FindDeepTransform<pc::UIButton>(GetTransform(), "ButtonNext");
  if (!btnNext) {
    pc::Log::Warning("WinPanel \"" + Object().Path() +
                     "\" has no \"ButtonNext\" button; the level cannot be left from it");
    return;
  }
  // Taken before ShowLook first overwrites the texts. Taking it again after a journey's end would
  // store the journey's words as the look of a cleared island.
  if (!clearedTaken_) {
    clearedTaken_ = true;
    cleared_ = {txtTitle ? txtTitle->Text() : std::string(),
                txtMessage ? txtMessage->Text() : std::string(),
                txtButton ? txtButton->Text() : std::string(), card ? card->sizeDelta : pc::Vec2()};
  }
  // The size is tested first, so Int(0) is not read from a shorter list.
  journeyEnd_ = args.Size() == 5 && args.Int(0) == kJourneyEnd;
  boat_ = journeyEnd_ ? pc::Ref<BoatArea>(args.Get<BoatArea>(4)) : pc::Ref<BoatArea>();
  if (journeyStats) journeyStats->SetActive(journeyEnd_);
  if (journeyEnd_) {
    const pc::Vec2 size = cleared_.size;
    // The width stays and the height can only grow: a card 700 high becomes 860 by default, one
    // 900 high stays at 900.
    ShowLook({journeyTitle,
              journeyMessage,
              journeyButton,
              {size.x, std::max(size.y, journeyCardHeight)}});
    SetText(txtJourneyTime, FormatJourneyTime(args.Float(1)));
    SetText(txtCoinsEarned, std::to_string(args.Int(2)));
    SetText(txtIslandsSailed, std::to_string(args.Int(3)));
  } else {
    ShowLook(cleared_);
  }
  // Assigned, not added: opening again keeps a single callback, the one of this opening.
  pc::Ref<WinPanel> self(this);
  // The click tests the Ref because the panel may be gone by then, and picks the branch from
  // journeyEnd_ as it stands at the click.
  EventTriggerListener::Get(&btnNext->Object())->onClick = [self](pc::SceneObject* go) {
    if (!self) return;
    if (self->journeyEnd_) {
      self->OnClickSailOn(go);
    } else {
      self->OnClickNext(go);
    }
  };
}

void WinPanel::ShowLook(const CardLook& look) {
  SetText(txtTitle, look.title);
  SetText(txtMessage, look.message);
  SetText(txtButton, look.button);
  if (card) card->sizeDelta = look.size;
}

void WinPanel::OnClickNext(pc::SceneObject* /*go*/) {
  if (Mgr::LevelsMgr* levels = Mgr::LevelsMgr::Instance()) levels->StartNextLevel();
  Mgr::UIMgr& ui = Mgr::UIMgr::Instance();
  ui.Close(PanelType::PanelWin);
  ui.OpenPanel(PanelType::PanelMain);
}

void WinPanel::OnClickSailOn(pc::SceneObject* /*go*/) {
  // Seen once a journey: pressing on marks it. A quit while the panel is up leaves the mark
  // unset, so the next passage from the last island shows the ending again.
  CharacterCtr* traveller = boat_ ? boat_->characterCtr.Get() : nullptr;
  if (traveller == nullptr) {
    if (pc::SceneObject* player = GetWorld().FindWithTag("Player")) {
      traveller = player->GetComponent<CharacterCtr>();
    }
  }
  if (traveller != nullptr) traveller->isJourneyComplete = true;
  Mgr::UIMgr& ui = Mgr::UIMgr::Instance();
  ui.Close(PanelType::PanelWin);
  journeyEnd_ = false;
  if (BoatArea* boat = boat_.Get()) {
    boat->Depart();
  } else {
    // The boat went with its island: the fade still carries the player on.
    pc::Log::Warning("WinPanel \"" + Object().Path() +
                     "\" ends a journey without its boat; sailing on from here");
    ui.OpenPanel(PanelType::BlackPanel);
  }
  boat_.Reset();
}

void WinPanel::Register(pc::ComponentRegistry& r) {
  r.Register<WinPanel>("WinPanel")
      .Field("isUIRootJoystick", &PanelBase::isUIRootJoystick)
      .Field("card", &WinPanel::card)
      .Field("txtTitle", &WinPanel::txtTitle)
      .Field("txtMessage", &WinPanel::txtMessage)
      .Field("txtButton", &WinPanel::txtButton)
      .Field("journeyStats", &WinPanel::journeyStats)
      .Field("txtJourneyTime", &WinPanel::txtJourneyTime)
      .Field("txtCoinsEarned", &WinPanel::txtCoinsEarned)
      .Field("txtIslandsSailed", &WinPanel::txtIslandsSailed)
      .Field("journeyTitle", &WinPanel::journeyTitle)
      .Field("journeyMessage", &WinPanel::journeyMessage)
      .Field("journeyButton", &WinPanel::journeyButton)
      .Field("journeyCardHeight", &WinPanel::journeyCardHeight);
}

}  // namespace Pebblecove::GameLogic::UI
