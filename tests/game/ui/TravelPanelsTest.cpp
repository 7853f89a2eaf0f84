// The island travel panels on their real templates: the two boat offers (go freezes the
// character and asks the boat to sail, stay only closes) and the black cover that fades out,
// moves the game on once per opening, and fades back in.

#include <gtest/gtest.h>

#include <string>

#include "engine/input/InputState.h"
#include "engine/motion/Walker.h"
#include "engine/motion/WalkerMover.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "game/gameplay/CharacterCtr.h"
#include "game/gameplay/ui/BlackPanel.h"
#include "game/gameplay/ui/CharacterDataPanel.h"
#include "game/gameplay/ui/FreePanel.h"
#include "game/gameplay/ui/GoNextLevelPanel.h"
#include "game/managers/LevelsMgr.h"
#include "support/GameFixture.h"
#include "support/PanelWorld.h"

namespace {

using Msg::MsgRegisterName;
using Pebblecove::GameLogic::UI::BlackPanel;
using Pebblecove::GameLogic::UI::TravelOfferPanel;

// The name serves twice: as the template's name in the button paths and as the suffix of the
// test's name. It must therefore match the opened object's name without "(Clone)".
struct OfferCase {
  const char* name;
  PanelType kind;
};

// The test library finds this by argument type, so it has to stay in the namespace of OfferCase.
// Failures then show the name instead of raw bytes.
void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }

// Runs each test below once per offer panel, through the base type both share, with a character
// that has all the parts the go button switches off.
class OfferPanelTest : public pctest::PanelWorldTest,
                       public testing::WithParamInterface<OfferCase> {
 protected:
  void SetUp() override {
    MakeWorld();
    MakeCanvases();
    pctest::CharacterOptions options;
    options.physics = true;
    options.walker = true;
    MakeCharacter(options);
    // Listening starts before any offer opens, so the first request to the boat is counted.
    spy_->Listen(MsgRegisterName::BoatGoNextIsland);
    Frames(1);
    body_ = character_->GetComponent<pc::RigidBody>();
    capsule_ = character_->GetComponent<pc::CapsuleCollider>();
    ASSERT_TRUE(body_ && capsule_ && character_->WalkerController() && character_->Mover());
  }
  TravelOfferPanel* OpenOffer() {
    return Open<TravelOfferPanel>(GetParam().kind, Msg::MsgArgs::Of(Character()));
  }
  // The offers hang under UIRootJoystick, not UIRoot: for the free offer the go button is
  // "UIRootJoystick/FreePanel(Clone)/Card/GoButton".
  std::string Button(const std::string& name) const {
    return "UIRootJoystick/" + std::string(GetParam().name) + "(Clone)/Card/" + name;
  }
  // The return type passes the character on as a plain component, the form in which the offers
  // receive it.
  pc::Component* Character() const { return character_; }
  // True while all four parts are active. False says that at least one has stopped, which is why
  // the go test checks them one by one.
  bool Moving() const {
    return character_->WalkerController()->Enabled() && character_->Mover()->Enabled() &&
           capsule_->Enabled() && !body_->IsSleeping();
  }

  pc::RigidBody* body_ = nullptr;
  pc::CapsuleCollider* capsule_ = nullptr;
};

TEST_P(OfferPanelTest, GoFreezesTheCharacterAsksTheBoatToSailAndCloses) {
  TravelOfferPanel* panel = OpenOffer();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Traveller(), character_);
  EXPECT_TRUE(Moving());
  Tap(Button("GoButton"));
  EXPECT_FALSE(character_->WalkerController()->Enabled());
  EXPECT_FALSE(character_->Mover()->Enabled());
  EXPECT_FALSE(capsule_->Enabled());
  EXPECT_TRUE(body_->IsSleeping());
  // An assert rather than an expectation, since the next line reads the first delivery.
  ASSERT_EQ(spy_->Count(MsgRegisterName::BoatGoNextIsland), 1);
  EXPECT_TRUE(spy_->deliveries[0].args.Empty());
  EXPECT_FALSE(Shown(GetParam().kind));
}

TEST_P(OfferPanelTest, StayOnlyClosesAndTheOfferComesBackOnTheNextOpening) {
  TravelOfferPanel* panel = OpenOffer();
  Tap(Button("StayButton"));
  EXPECT_FALSE(Shown(GetParam().kind));
  EXPECT_TRUE(Moving());
  EXPECT_EQ(spy_->Count(MsgRegisterName::BoatGoNextIsland), 0);

  EXPECT_EQ(OpenOffer(), panel);
  EXPECT_TRUE(Shown(GetParam().kind));
  // Calls the handler directly instead of tapping, after a stay, to show that staying did not use
  // the offer up.
  panel->OnClickGoNext();
  EXPECT_FALSE(Moving());
  EXPECT_EQ(spy_->Count(MsgRegisterName::BoatGoNextIsland), 1);
}

// The panel gets no traveller here, so it has to find the player by itself; Moving() still looks
// at the fixture's character.
TEST_P(OfferPanelTest, OpenedWithoutTheCharacterGoFreezesThePlayer) {
  Open<TravelOfferPanel>(GetParam().kind)->OnClickGoNext();
  EXPECT_FALSE(Moving());
  EXPECT_EQ(spy_->Count(MsgRegisterName::BoatGoNextIsland), 1);
}

// The last argument turns the case's name into the test's suffix, which may hold letters, digits
// and underscores but no spaces.
INSTANTIATE_TEST_SUITE_P(Offers, OfferPanelTest,
                         testing::Values(OfferCase{"GoNextLevelPanel", PanelType::GoNextLevelPanel},
                                         OfferCase{"FreePanel", PanelType::FreePanel}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Sets up no islands and no character: the spy's count of GoNextIsland is the whole evidence that
// the game was told to move on.
class BlackPanelTest : public pctest::PanelWorldTest {
 protected:
  void SetUp() override {
    MakeWorld();
    MakeCanvases();
    spy_->Listen(MsgRegisterName::GoNextIsland);
    Frames(1);
  }
  BlackPanel* OpenCover() { return Open<BlackPanel>(PanelType::BlackPanel); }
  float Alpha(BlackPanel& panel) const { return panel.GetComponent<pc::UIImage>()->Alpha(); }
  int Arrivals() const { return spy_->Count(MsgRegisterName::GoNextIsland); }
};

// The timeline is 0 to 1 over the first two seconds, the message at 2 s, then 1 to 0 until 4 s.
// The waits stop just before and just after these points.
TEST_F(BlackPanelTest, FadesToBlackInTwoSecondsMovesOnOnceAndFadesBack) {
  BlackPanel* panel = OpenCover();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(&panel->Object(), world_->FindByPath("UIRoot/BlackPanel(Clone)"));
  const auto* cover = panel->GetComponent<pc::UIImage>();
  EXPECT_FLOAT_EQ(cover->Alpha(), 0.0f);
  EXPECT_FALSE(cover->raycastTarget);  // it never takes a touch

  RunSeconds(1.0);
  EXPECT_NEAR(Alpha(*panel), 0.5f, 0.01f);  // linear
  // Now at 1.95 s, just short of black, so nothing may have been sent yet.
  RunSeconds(0.95);
  EXPECT_EQ(Arrivals(), 0);
  RunSeconds(0.1);
  EXPECT_EQ(Arrivals(), 1);
  ASSERT_TRUE(spy_->deliveries[0].args.Empty());
  // At 2.05 s the fade back has already begun, with alpha near 0.975, so exact black cannot be
  // expected.
  EXPECT_GT(Alpha(*panel), 0.95f);

  RunSeconds(1.0);
  // At 3.05 s the exact value is about 0.475, hence the wider tolerance than on the way out.
  EXPECT_NEAR(Alpha(*panel), 0.5f, 0.03f);
  RunSeconds(1.0);
  EXPECT_FLOAT_EQ(Alpha(*panel), 0.0f);
  // Long enough for another full passage, which must not start by itself.
  RunSeconds(3.0);
  EXPECT_EQ(Arrivals(), 1);
  EXPECT_TRUE(Shown(PanelType::BlackPanel));  // stays open, transparent
}

TEST_F(BlackPanelTest, SecondTripReusesTheCoverAndMovesOnOnceMore) {
  BlackPanel* panel = OpenCover();
  // Five seconds cover the four of a full passage, so the second opening starts from a transparent
  // cover.
  RunSeconds(5.0);
  ASSERT_EQ(Arrivals(), 1);
  EXPECT_EQ(OpenCover(), panel);
  // The second opening added no second cover under the canvas.
  EXPECT_EQ(uiRoot_->Children().size(), 1u);
  RunSeconds(1.95);
  EXPECT_EQ(Arrivals(), 1);
  RunSeconds(0.1);
  EXPECT_EQ(Arrivals(), 2);
  RunSeconds(2.0);
  EXPECT_FLOAT_EQ(Alpha(*panel), 0.0f);
}

TEST_F(BlackPanelTest, OpeningDuringTheFadeBackStartsFromTheAlphaReached) {
  BlackPanel* panel = OpenCover();
  RunSeconds(3.0);  // arrived at 2 s; half way back
  ASSERT_EQ(Arrivals(), 1);
  const float reached = Alpha(*panel);
  ASSERT_NEAR(reached, 0.5f, 0.03f);
  OpenCover();
  RunSeconds(1.0);  // from there to black over 2 s, the fade back given up
  EXPECT_NEAR(Alpha(*panel), reached + (1.0f - reached) * 0.5f, 0.02f);
  RunSeconds(1.05);
  EXPECT_EQ(Arrivals(), 2);
  RunSeconds(2.0);
  EXPECT_FLOAT_EQ(Alpha(*panel), 0.0f);
}

// The second opening comes at 1 s, yet the message is out by 2.05 s: the running fade keeps its
// own end instead of taking two more seconds. The last wait shows that no second message follows.
TEST_F(BlackPanelTest, OpeningAgainWhileGoingDarkIsStillOnePassage) {
  OpenCover();
  RunSeconds(1.0);
  OpenCover();
  RunSeconds(1.05);
  EXPECT_EQ(Arrivals(), 1);
  RunSeconds(4.0);
  EXPECT_EQ(Arrivals(), 1);
}

}  // namespace

// The whole passage in the real game, with the boat's part played by the test: go on the
// offer, the cover fades out, the next island is built while the screen is black, and the
// character walks again on it.
class PassageTest : public pctest::GameFixture {
 protected:
  void Frame() { session_->Frame(kFrame); }
  // Steps whole frames. The small margin keeps rounding in the summed time from adding one frame
  // too many.
  void RunFor(double seconds) {
    const double until = World().Time() + seconds;
    while (World().Time() + 1e-6 < until) Frame();
  }
  // Presses and releases at the centre of the element within a single frame. A failed assert
  // leaves this helper alone; the calling test goes on.
  void Tap(const std::string& path) {
    pc::SceneObject* element = World().FindByPath(path);
    ASSERT_NE(element, nullptr) << path;
    const pc::Vec2 at = element->GetComponent<pc::UIRect>()->ScreenRectangle().Center();
    pc::InputState::Of(World()).Push(pc::InputEvent::PointerDown(at));
    pc::InputState::Of(World()).Push(pc::InputEvent::PointerUp(at));
    Frame();
  }
};

TEST_F(PassageTest, GoFromTheFirstIslandArrivesOnTheSecondWithTheCharacterFreeToWalk) {
  StartGame();
  auto* character =
      World().FindWithTag("Player")->GetComponent<Pebblecove::GameLogic::CharacterCtr>();
  Mgr::UIMgr& ui = Mgr::UIMgr::Instance();
  ui.OpenPanel(PanelType::GoNextLevelPanel,
               Msg::MsgArgs::Of(static_cast<pc::Component*>(character)));
  Tap("UIRootJoystick/GoNextLevelPanel(Clone)/Card/GoButton");
  // Shows that the character really was frozen, without which the checks for walking after arrival
  // would prove nothing.
  ASSERT_FALSE(character->WalkerController()->Enabled());
  ui.OpenPanel(PanelType::BlackPanel);
  // The message goes out at 2 s: at 1.9 s the old island still stands, and at 2.1 s the new one
  // does.
  RunFor(1.9);
  EXPECT_EQ(Mgr::LevelsMgr::Instance()->currentLevelGo->Name(), "Level0");
  RunFor(0.2);
  EXPECT_EQ(Mgr::LevelsMgr::Instance()->currentLevelGo->Name(), "Level1");
  // The label counts from one, so Level1 reads "ISLAND 2".
  EXPECT_EQ(World()
                .FindByPath("UIRoot/CharacterDataPanel(Clone)")
                ->GetComponent<Pebblecove::GameLogic::UI::CharacterDataPanel>()
                ->levelName->Text(),
            "ISLAND 2");
  EXPECT_TRUE(character->WalkerController()->Enabled());
  EXPECT_TRUE(character->Mover()->Enabled());
  EXPECT_FALSE(character->GetComponent<pc::RigidBody>()->IsSleeping());
  // The cover drawn over everything else, and no touch caught by it.
  pc::SceneObject* cover = World().FindByPath("UIRoot/BlackPanel(Clone)");
  ASSERT_NE(cover, nullptr);
  EXPECT_EQ(cover->Parent()->Children().back().get(), cover);
  // Brings the total to 4.2 s, past the end of the fade back.
  RunFor(2.1);
  EXPECT_FLOAT_EQ(cover->GetComponent<pc::UIImage>()->Alpha(), 0.0f);
}
