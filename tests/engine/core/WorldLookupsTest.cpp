// The world's kept lists: components by type, objects by tag, and scene order between two
// objects, kept up to date as objects and components come and go.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "support/Recorder.h"

using pctest::Recorder;
using Strings = std::vector<std::string>;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Marked : public pc::Component {
 public:
  explicit Marked(std::string name = "?") : label(std::move(name)) {}
  std::string label;
};
// Adds nothing but a type of its own, so that asking for Marked has a derived component to find.
class SpecialMarked : public Marked {
 public:
  using Marked::Marked;
};

// Kinds of their own, to ask the world for more lists than a component has bits for.
template <int N>
class Kind : public pc::Component {};

class WorldLookupsTest : public testing::Test {
 protected:
  // The folder does not exist, so templates can come only from the JSON that a test adds itself.
  WorldLookupsTest() : content_("/nonexistent", registry_) { pctest::RegisterRecorder(registry_); }

  Strings Labels() const {
    Strings labels;
    for (Marked* m : world_.ComponentsOf<Marked>()) labels.push_back(m->label);
    return labels;
  }

  // The order matters: content_ is built with registry_, and world_ is given the address of
  // content_. Destruction runs the other way, so the world goes first.
  pc::ComponentRegistry registry_;
  pc::ContentLibrary content_;
  pc::World world_{{.content = &content_}};
};

TEST_F(WorldLookupsTest, ComponentsOfATypeAndItsDerivedTypesInTheOrderAdded) {
  pc::SceneObject& a = world_.CreateObject("A");
  a.AddComponent<Marked>("a");
  pc::SceneObject& off = world_.CreateObject("Off");
  // Being inactive does not keep an object's components out of the lists.
  off.SetActive(false);
  off.AddComponent<SpecialMarked>("off");
  // The list is made on first asking, from what is there already...
  EXPECT_EQ(Labels(), (Strings{"a", "off"}));
  // ...and kept from then on.
  world_.CreateObject("B", &a).AddComponent<SpecialMarked>("b");
  a.AddComponent<Recorder>("not marked");
  EXPECT_EQ(Labels(), (Strings{"a", "off", "b"}));
  int special = 0;
  for (SpecialMarked* s : world_.ComponentsOf<SpecialMarked>()) special += s != nullptr ? 1 : 0;
  EXPECT_EQ(special, 2);

  // Deleted at the end of the frame they were destroyed in, and not before.
  world_.Destroy(*a.GetComponent<Marked>());
  world_.Destroy(off);
  EXPECT_EQ(Labels(), (Strings{"a", "off", "b"}));
  world_.Frame(kFrame);
  EXPECT_EQ(Labels(), (Strings{"b"}));
  // The child B goes with its parent, which empties the list though only A was named.
  world_.Destroy(a);
  world_.Frame(kFrame);
  EXPECT_TRUE(world_.ComponentsOf<Marked>().Empty());
}

TEST_F(WorldLookupsTest, AWalkSeesWhatWasThereWhenItBeganLessWhatWasDeletedMeanwhile) {
  // Builds the JSON of one object with a single Recorder. The explicit array call keeps that one
  // component inside a list.
  auto node = [](const std::string& name, const std::string& label) {
    nlohmann::json recorder = {{"type", "Recorder"}, {"label", label}};
    nlohmann::json n = {{"name", name}};
    n["components"] = nlohmann::json::array({recorder});
    return n;
  };
  nlohmann::json tree = node("Pair", "p1");
  tree["children"] = nlohmann::json::array({node("Second", "p2")});
  content_.AddTemplateJson("Pair", tree);
  auto pair = content_.LoadTemplate("Pair");
  ASSERT_TRUE(pair);
  world_.CreateObject("First").AddComponent<Recorder>("r1");
  // The built objects belong to this vector and not to the scene, yet their components are listed
  // at once. The order is now r1, p1, p2, r2.
  std::vector<std::unique_ptr<pc::SceneObject>> built = pair->Build(world_);
  world_.CreateObject("Last").AddComponent<Recorder>("r2");

  Strings walked;
  for (Recorder* r : world_.ComponentsOf<Recorder>()) {
    walked.push_back(r->label);
    if (r->label == "r1") {
      // Deleted under the walk (a tree that never joined the scene), and a newcomer.
      built.clear();
      world_.CreateObject("New").AddComponent<Recorder>("new");
      // A walk inside the walk sees the list as it now is.
      Strings inner;
      for (Recorder* again : world_.ComponentsOf<Recorder>()) inner.push_back(again->label);
      EXPECT_EQ(inner, (Strings{"r1", "r2", "new"}));
    }
  }
  // p1 and p2 were deleted before the walk reached them and are skipped; "new" came after the walk
  // began and is left out.
  EXPECT_EQ(walked, (Strings{"r1", "r2"}));
  Strings after;
  for (Recorder* r : world_.ComponentsOf<Recorder>()) after.push_back(r->label);
  EXPECT_EQ(after, (Strings{"r1", "r2", "new"}));
}

TEST_F(WorldLookupsTest, ListsPastTheSixtyFourthStillLoseDeletedComponents) {
  pc::SceneObject& holder = world_.CreateObject("Holder");
  // The number sequence unpacks into one AddComponent call per type, Kind<0> to Kind<69>.
  auto addAll = [&]<int... N>(std::integer_sequence<int, N...>) {
    (holder.AddComponent<Kind<N>>(), ...);
  };
  auto countAll = [&]<int... N>(std::integer_sequence<int, N...>) {
    int count = 0;
    ((count += world_.ComponentsOf<Kind<N>>().Empty() ? 0 : 1), ...);
    return count;
  };
  constexpr auto kinds = std::make_integer_sequence<int, 70>{};
  addAll(kinds);
  // This count also makes the seventy lists, as a list is first built when asked for. It must come
  // before the deletion, or there would be no kept lists to lose anything.
  EXPECT_EQ(countAll(kinds), 70);
  world_.CreateObject("Late").AddComponent<Kind<69>>();
  world_.Destroy(holder);
  world_.Frame(kFrame);
  EXPECT_EQ(countAll(kinds), 1);  // only the late one is left
}

TEST_F(WorldLookupsTest, FindWithTagTakesTheFirstActiveInSceneOrderWhateverTheTaggingOrder) {
  pc::SceneObject& first = world_.CreateObject("First");
  pc::SceneObject& deep = world_.CreateObject("Deep", &first);
  pc::SceneObject& second = world_.CreateObject("Second");
  // Second is tagged before Deep on purpose. Deep still wins, because a child of First comes
  // before the next root.
  second.SetTag("Goal");
  deep.SetTag("Goal");
  EXPECT_EQ(world_.FindWithTag("Goal"), &deep);
  EXPECT_EQ(world_.FindAllWithTag("Goal"), (std::vector<pc::SceneObject*>{&deep, &second}));

  // Switching off the parent hides Deep as well, though Deep itself was never touched.
  first.SetActive(false);
  EXPECT_EQ(world_.FindWithTag("Goal"), &second);
  first.SetActive(true);
  // Moves Second ahead of First among the roots, and so ahead of everything beneath First.
  second.GetTransform().SetSiblingIndex(0);
  EXPECT_EQ(world_.FindWithTag("Goal"), &second);

  second.SetTag("Other");
  EXPECT_EQ(world_.FindWithTag("Goal"), &deep);
  EXPECT_EQ(world_.FindWithTag("Other"), &second);
  world_.Destroy(deep);
  world_.Frame(kFrame);
  EXPECT_EQ(world_.FindWithTag("Goal"), nullptr);
  EXPECT_TRUE(world_.FindAllWithTag("Goal").empty());
  // First was never given a tag and is found under the default one. Second stands before it but is
  // tagged "Other".
  EXPECT_EQ(world_.FindWithTag("Untagged"), &first);
}

TEST_F(WorldLookupsTest, ATreeStillBeingBuiltIsNotFoundByTag) {
  content_.AddTemplateJson("Tagged", {{"name", "Tagged"}, {"tag", "Goal"}});
  auto tmpl = content_.LoadTemplate("Tagged");
  ASSERT_TRUE(tmpl);
  std::vector<std::unique_ptr<pc::SceneObject>> loose = tmpl->Build(world_);
  EXPECT_EQ(world_.FindWithTag("Goal"), nullptr);
  pc::SceneObject* placed = world_.Instantiate(*tmpl);
  EXPECT_EQ(world_.FindWithTag("Goal"), placed);
  // Deleting the loose copy must not take the placed object with the same tag out of the list.
  loose.clear();
  EXPECT_EQ(world_.FindAllWithTag("Goal"), (std::vector<pc::SceneObject*>{placed}));
}

TEST_F(WorldLookupsTest, PrecedesFollowsSceneOrder) {
  pc::SceneObject& r1 = world_.CreateObject("R1");
  pc::SceneObject& a = world_.CreateObject("A", &r1);
  pc::SceneObject& a1 = world_.CreateObject("A1", &a);
  pc::SceneObject& b = world_.CreateObject("B", &r1);
  pc::SceneObject& r2 = world_.CreateObject("R2");
  pc::SceneObject& c = world_.CreateObject("C", &r2);
  // The tree reads R1, A, A1, B, R2, C from top to bottom, parents before children. The pairs
  // cover parent and child, siblings, and objects under different roots, and each is asked both
  // ways round.
  const struct {
    const pc::SceneObject* first;
    const pc::SceneObject* later;
  } cases[] = {{&r1, &a}, {&r1, &a1}, {&a, &a1}, {&a1, &b},
               {&a, &b},  {&b, &r2},  {&a1, &c}, {&r1, &c}};
  for (const auto& k : cases) {
    EXPECT_TRUE(world_.Precedes(*k.first, *k.later)) << k.first->Name() << " " << k.later->Name();
    EXPECT_FALSE(world_.Precedes(*k.later, *k.first)) << k.later->Name() << " " << k.first->Name();
  }
  EXPECT_FALSE(world_.Precedes(a, a));
  // B now comes before A, and so before A's child A1 too, though the two sit at different depths.
  b.GetTransform().SetSiblingIndex(0);
  EXPECT_TRUE(world_.Precedes(b, a1));
  // With R2 as the first root, its child C comes before R1.
  r2.GetTransform().SetSiblingIndex(0);
  EXPECT_TRUE(world_.Precedes(c, r1));
}

}  // namespace
