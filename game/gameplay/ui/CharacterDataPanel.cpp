/*
 * Shows the character's coins and catches, and turns each sale into a coin that flies before it
 * pays. Logic messages drive it: a sale adds an entry to flights_, and only the landing credits
 * the price and rewrites the counter. The counter texts are also read back: with no catch left and
 * too few coins for the boat, the panel sends the message for a free passage. That check stays
 * shut until the counters have been restored. Callbacks that run later hold a Ref and test it, as
 * their target may be gone by then.
 */
#include "game/gameplay/ui/CharacterDataPanel.h"

#include <charconv>
#include <optional>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/NumberText.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/ClickRegistry.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UITweens.h"
#include "game/gameplay/Celebration.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/areas/BoatArea.h"
#include "game/gameplay/levels/LevelBase.h"
#include "game/managers/AreaMgr.h"
#include "game/managers/AudioCtr.h"
#include "game/managers/GameMgr.h"
#include "game/managers/LevelsMgr.h"
#include "game/messaging/MsgRegisterName.h"

namespace Pebblecove::GameLogic::UI {

using Msg::MsgCallback;
using Msg::MsgDispatcher;
using Msg::MsgRegisterName;

namespace {

constexpr float kBounceScale = 1.2f;
// Seconds for one half of a bounce; up and back takes twice this, 0.4.
constexpr float kBounceEach = 0.2f;
constexpr float kScatter = 2.0f;  // coins land up to this far from the shop, on x and z
constexpr float kLandingHeight = 0.8f;
constexpr float kJumpPower = 5.0f;
// The "+N": gold with a dark rim, born just under the coin counter and rising towards it.
constexpr pc::Color kGainColor{1.0f, 0.84f, 0.2f, 1.0f};
constexpr float kGainFontSize = 60.0f;
constexpr float kGainStartBelow = 95.0f;
constexpr float kGainRise = 55.0f;
// The caption grows in from this scale with a bounce.
constexpr float kCaptionFrom = 0.4f;
constexpr float kCaptionPop = 0.45f;

void PlayCoinSound() {
  Mgr::GameMgr* game = Mgr::GameMgr::Instance();
  if (game != nullptr && game->audioCtr) game->audioCtr->PlayAudio(Mgr::AudioCtr::kCoinSound);
}

// The whole number a counter shows, or nothing when it is not one.
std::optional<int64_t> ParseWhole(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that does not fit, so the whole text must have been
  // used: "12" gives 12, while "2.5" stops at the dot and gives nothing. An empty text and a
  // number too large for int64_t give nothing as well.
  if (error != std::errc() || at != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::string FormatAmount(float amount) {
  // Shortest text that reads back as the same float: "0", "7", "2.5". Always in plain
  // digits: a counter never shows a round 100000 as "1e+05".
  return pc::FormatShortestFixed(amount);
}

// --- opening and closing

void CharacterDataPanel::OnStartPanel(const Msg::MsgArgs& args) {
  PanelBase::OnStartPanel(args);
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::AddCoin,
                                  MsgCallback::Bind<&CharacterDataPanel::AddCoin>(this));
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::ShowCoin,
                                  MsgCallback::Bind<&CharacterDataPanel::ShowCoin>(this));
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::ShowFishAmount,
                                  MsgCallback::Bind<&CharacterDataPanel::ShowFishAmount>(this));
  MsgDispatcher::RegisterLogicMsg(this, MsgRegisterName::AddInsect,
                                  MsgCallback::Bind<&CharacterDataPanel::ShowInsectAmount>(this));
  if (pc::SceneObject* player = GetWorld().FindWithTag("Player")) {
    data = player->GetComponent<CharacterCtr>();
  }
  // These two come after the lookup of the character: the celebration is handed data, and the
  // carry label stays as it is without it.
  ChangedLevel();
  ShowCarryType();
  if (countersRestored_) return;
  // Everything built with the island starts within this frame's start flushes; the delayed
  // call runs after them, so the first check sees the restored counters.
  Mgr::GameMgr* game = Mgr::GameMgr::Instance();
  // With no manager to delay the call, the check is only unlocked here; the next counter message
  // runs it.
  if (game == nullptr) {
    countersRestored_ = true;
    return;
  }
  pc::Ref<CharacterDataPanel> self(this);
  game->DelayExeIEnumerator(0.0f, [self] {
    if (!self) return;
    self->countersRestored_ = true;
    self->CheckCount();
  });
}

void CharacterDataPanel::OnEndPanel() {
  PanelBase::OnEndPanel();
  MsgDispatcher::UnRegisterAllLogicMsg(this, MsgRegisterName::AddCoin);
  MsgDispatcher::UnRegisterAllLogicMsg(this, MsgRegisterName::ShowFishAmount);
  MsgDispatcher::UnRegisterAllLogicMsg(this, MsgRegisterName::AddInsect);
}

void CharacterDataPanel::ChangedLevel() {
  const Mgr::LevelsMgr* levels = Mgr::LevelsMgr::Instance();
  const int index = levels != nullptr ? levels->currentLevelIndex : 0;
  // The index counts from 0 and the caption from 1, so index 0 reads "ISLAND 1".
  if (levelName) levelName->SetText("ISLAND " + std::to_string(index + 1));
  if (levelTitle) {
    const Level::LevelBase* level = levels != nullptr ? levels->GetLevel() : nullptr;
    const std::string name = level != nullptr ? level->islandName : std::string();
    levelTitle->SetText(name);
    // No name, no second line: not even its backing.
    levelTitle->Object().SetActive(!name.empty());
  }
  // Opening the panel again on the same island refreshes the texts but neither pops the caption
  // nor celebrates.
  if (shownLevel_ == index) return;
  PopCaption();
  // Arriving, not starting: the first caption of a run is no celebration.
  if (shownLevel_ >= 0) Celebration::NewIsland(data.Get());
  shownLevel_ = index;
}

void CharacterDataPanel::PopCaption() {
  for (pc::UIText* line : {levelName.Get(), levelTitle.Get()}) {
    if (line == nullptr) continue;
    // The pill the line sits on grows with it.
    pc::Transform* box = line->GetTransform().Parent();
    pc::Transform& target = box != nullptr ? *box : line->GetTransform();
    // A pop still running would keep writing the scale and fight the new one, so it ends before
    // the scale is reset.
    pc::KillTweensOf(target);
    target.SetLocalScale(pc::Vec3(kCaptionFrom));
    pc::ScaleTo(target, pc::Vec3(1.0f), kCaptionPop).SetEase(pc::Ease::OutBack);
  }
}

void CharacterDataPanel::OnClick() {
  if (data) data->ChangeCharacter();
}

void CharacterDataPanel::OnClickCarry() {
  // The character tells this panel back, as it does for key A.
  if (data) data->ChangedCarryType();
}

void CharacterDataPanel::ShowCarryType() {
  if (!carryLabel || !data) return;
  carryLabel->SetText(data->carryType == CarryType::NonCreel ? "Jars" : "Bag");
}

// --- coins

void CharacterDataPanel::AddCoin(const Msg::MsgArgs& args) {
  // The sender must keep this order: source object, coin template, character, price. The character
  // in the message is used only while the panel has none of its own.
  pc::SceneObject* source = args.Object(0);
  const pc::TemplateRef coinTemplate = args.Template(1);
  if (!data) data = args.Get<CharacterCtr>(2);
  const int32_t price = args.Int(3);
  // A message that fails here is dropped before a coin exists, so it credits nothing.
  if (source == nullptr || !coinTemplate || !data || !data->coinPoint) return;

  pc::SceneObject* coin = GetWorld().Instantiate(*coinTemplate.Get(), nullptr);
  if (coin == nullptr) return;
  pc::Transform& flying = coin->GetTransform();
  const pc::Vec3 start = source->GetTransform().Position();
  flying.SetPosition(start);

  pc::Random& random = GetWorld().Rng();
  const float rx = random.Range(-kScatter, kScatter);
  const float rz = random.Range(-kScatter, kScatter);
  // The height is fixed whatever the shop's own is: a shop at x 10 drops its coins between x 8 and
  // 12, at y 0.8.
  const pc::Vec3 landing{start.x + rx, kLandingHeight, start.z + rz};

  // Listed with an empty sequence, which the end of this method fills in. From here on the price
  // counts as value in flight.
  flights_.push_back({.coin = coin, .price = price, .sequence = {}, .landed = false});
  const size_t slot = flights_.size() - 1;
  pc::Ref<CharacterDataPanel> self(this);
  pc::Ref<pc::SceneObject> coinRef(coin);
  pc::Sequence sequence = pc::MakeSequence(GetWorld());
  // The position of coinPoint is read once, now, so the coin heads for where that point was at the
  // sale, even if the character walks on.
  sequence
      .Append(pc::JumpTo(flying, landing, kJumpPower, 2, kCoinJump).SetEase(pc::Ease::OutBounce))
      .Append(pc::MoveTo(flying, data->coinPoint->Position(), kCoinFlight))
      .SetDelay(kCoinRest)
      .OnComplete([self, coinRef] {
        if (!self) return;
        // Looked up by coin, not by slot: flights that landed earlier have been erased, which
        // shifts the later ones down.
        for (CoinFlight& flight : self->flights_) {
          if (flight.coin == coinRef && !flight.landed) {
            self->Land(flight);
            break;
          }
        }
        // Erasing waits until the loop is done, since removing an element inside it would
        // invalidate the iteration.
        std::erase_if(self->flights_, [](const CoinFlight& f) { return f.landed; });
      });
  flights_[slot].sequence = sequence;
}

void CharacterDataPanel::Land(CoinFlight& flight) {
  // Both callers skip a landed flight, so this mark is what keeps a price from being credited
  // twice. The entry itself stays in the list; removing it is the caller's job.
  flight.landed = true;
  if (flight.coin) GetWorld().Destroy(*flight.coin);
  if (!data || !data->characterData) return;
  data->characterData->AddCoin(flight.price);
  PlayCoinSound();
  Mgr::AudioCtr::CueBuzz(Mgr::AudioCtr::kLightBuzz);
  // Read back after the credit, so the counter shows the character's total and not the old text
  // plus a price.
  if (txtCoin) txtCoin->SetText(std::to_string(data->characterData->Coin()));
  BounceParentOf(txtCoin.Get());
  ShowGain(flight.price);
}

void CharacterDataPanel::ShowGain(int32_t price) {
  pc::Transform* box = txtCoin ? txtCoin->GetTransform().Parent() : nullptr;
  const pc::UIRect* boxRect = box != nullptr ? box->Object().GetComponent<pc::UIRect>() : nullptr;
  if (boxRect == nullptr || price <= 0) return;
  const double now = GetWorld().Time();
  // If the window has closed while the old text is still fading, that text is left to finish and
  // destroy itself, and a new one starts from 0.
  if (!gain_.object || now > gain_.openUntil) {
    // Beside the counter, not inside it: the counter's text stays a bare number.
    pc::SceneObject& object = GetWorld().CreateObject(kGainName, box->Object().Parent());
    auto& rect = object.AddComponent<pc::UIRect>();
    // With the same parent, anchors, pivot and size as the counter's box, an anchored position
    // means the same place for both, which the start position below relies on.
    rect.anchorMin = boxRect->anchorMin;
    rect.anchorMax = boxRect->anchorMax;
    rect.pivot = boxRect->pivot;
    rect.sizeDelta = boxRect->sizeDelta;
    auto& text = object.AddComponent<pc::UIText>();
    text.fontSize = kGainFontSize;
    text.color = kGainColor;
    text.outline = true;
    text.raycastTarget = false;
    gain_ = {.object = &object, .text = &text, .amount = 0, .openUntil = now + kGainWindow};
  }
  // Two sales of 15 within the window read "+15" and then "+30"; after a longer pause the second
  // reads "+15" again.
  gain_.amount += price;
  // A steady sale keeps one "+N" growing; it fades once the coins pause.
  gain_.openUntil = now + kGainWindow;
  gain_.text->SetText("+" + std::to_string(gain_.amount));
  // Each landing starts the pop again, so the sum reads whole before it fades.
  pc::UIText& text = *gain_.text;
  auto* rect = text.Object().GetComponent<pc::UIRect>();
  // Starts 95 below the counter's box and rises 55, so it ends 40 below it.
  const pc::Vec2 start = boxRect->anchoredPosition - pc::Vec2(0.0f, kGainStartBelow);
  // The fade of the landing before must go too: its completion would destroy the text being reused
  // here.
  pc::KillTweensOf(text.Object());
  rect->anchoredPosition = start;
  text.SetAlpha(1.0f);
  text.GetTransform().SetLocalScale(pc::Vec3(0.6f));
  pc::ScaleTo(text.GetTransform(), pc::Vec3(1.0f), kGainTime * 0.3f).SetEase(pc::Ease::OutBack);
  pc::MoveAnchorTo(*rect, start + pc::Vec2(0.0f, kGainRise), kGainTime).SetEase(pc::Ease::OutQuad);
  // Holds this very object, not gain_, which may point to a newer text by the time the fade ends.
  pc::Ref<pc::SceneObject> gone(&text.Object());
  pc::FadeTo(text, 0.0f, kGainTime).SetEase(pc::Ease::InCubic).OnComplete([gone] {
    if (gone) gone->GetWorld().Destroy(*gone);
  });
}

void CharacterDataPanel::CreditCoinsInFlight() {
  for (CoinFlight& flight : flights_) {
    if (flight.landed) continue;
    // Stopped first, so the sequence does not go on moving a coin that Land destroys. Three coins
    // of 15 in the air pay 45 at once.
    flight.sequence.Kill();
    Land(flight);
  }
  flights_.clear();
}

int64_t CharacterDataPanel::ValueInFlight() const {
  int64_t value = 0;
  // A landed flight can still be listed for a moment, and its price already belongs to the
  // character, so it counts as 0.
  for (const CoinFlight& flight : flights_) value += flight.landed ? 0 : flight.price;
  return value;
}

int CharacterDataPanel::CoinsInFlight() const {
  int n = 0;
  for (const CoinFlight& flight : flights_) n += flight.landed ? 0 : 1;
  return n;
}

// --- counters

void CharacterDataPanel::ShowCoin(const Msg::MsgArgs& args) {
  // The message carries the new total; unlike a landing, this credits nothing.
  if (txtCoin) txtCoin->SetText(std::to_string(args.Int(0)));
  BounceParentOf(txtCoin.Get());
  PlayCoinSound();
  // Comes after the text is set, because the check reads the counters' texts.
  CheckCount();
}

void CharacterDataPanel::ShowFishAmount(const Msg::MsgArgs& args) {
  if (txtFishCount) txtFishCount->SetText(FormatAmount(args.Float(0)));
  BounceParentOf(txtFishCount.Get());
  CheckCount();
}

void CharacterDataPanel::ShowInsectAmount(const Msg::MsgArgs& args) {
  if (txtInsectCount) txtInsectCount->SetText(FormatAmount(args.Float(0)));
  BounceParentOf(txtInsectCount.Get());
  CheckCount();
}

void CharacterDataPanel::BounceParentOf(pc::UIText* text) {
  if (text != nullptr) Bounce(text->GetTransform().Parent());
}

void CharacterDataPanel::Bounce(pc::Transform* box) {
  if (box == nullptr) return;
  pc::Ref<pc::Transform> target(box);
  // The way back goes to 1 and not to the scale found at the start, so a bounce begun in the
  // middle of another does not leave the box enlarged.
  pc::ScaleTo(*box, pc::Vec3(kBounceScale), kBounceEach).OnComplete([target] {
    if (target) pc::ScaleTo(*target, pc::Vec3(1.0f), kBounceEach);
  });
}

void CharacterDataPanel::CheckCount() {
  if (!countersRestored_) return;
  // Compares the shown text exactly, so "0.5" still counts as a catch to sell. A missing counter
  // also ends the check.
  if (!txtFishCount || txtFishCount->Text() != "0") return;
  if (!txtInsectCount || txtInsectCount->Text() != "0") return;
  const BoatArea* boat = Mgr::AreaMgr::Instance().GetArea<BoatArea>();
  if (boat == nullptr) return;
  // A coin text that is not a whole number gives no free passage.
  const std::optional<int64_t> coins = txtCoin ? ParseWhole(txtCoin->Text()) : std::nullopt;
  // Coins equal to the price can pay for the boat: at a price of 100, 99 coins get the free
  // passage and 100 do not.
  if (!coins || *coins >= boat->unlockCoin) return;
  MsgDispatcher::SendLogicMsg(this, MsgRegisterName::GoNextIslandFree);
}

void CharacterDataPanel::Register(pc::ComponentRegistry& r) {
  r.Register<CharacterDataPanel>("CharacterDataPanel")
      .Field("isUIRootJoystick", &PanelBase::isUIRootJoystick)
      .Field("txtFishCount", &CharacterDataPanel::txtFishCount)
      .Field("txtInsectCount", &CharacterDataPanel::txtInsectCount)
      .Field("txtCoin", &CharacterDataPanel::txtCoin)
      .Field("levelName", &CharacterDataPanel::levelName)
      .Field("levelTitle", &CharacterDataPanel::levelTitle)
      .Field("carryLabel", &CharacterDataPanel::carryLabel);
  // Click handlers are registered under their names as text, so renaming a method does not change
  // the string.
  pc::ClickRegistry::Of(r).Register<CharacterDataPanel>("CharacterDataPanel", "OnClick",
                                                        &CharacterDataPanel::OnClick);
  pc::ClickRegistry::Of(r).Register<CharacterDataPanel>("CharacterDataPanel", "OnClickCarry",
                                                        &CharacterDataPanel::OnClickCarry);
}

}  // namespace Pebblecove::GameLogic::UI
