/*
 * Checks how JSON templates and scenes become live objects, and how bad content is refused. A test
 * component with many kinds of field is registered by name, JSON is put straight into a
 * ContentLibrary, and the loaded template is instantiated in a World so the bound values can be
 * compared. The failure tests expect a null template and a first log line that gives the exact
 * place in the JSON. A separate test at the end writes real files to a temporary folder to reach
 * the limits on file size, nesting and scene numbers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "support/TempDir.h"

namespace {

enum class Mood { Calm = 0, Busy = 1 };

// The defaults differ from the values the tests load, so a field that was not bound shows up. The
// references cover an object, a transform and a component, because each is looked up from a path
// in the JSON in its own way.
class Everything : public pc::Component {
 public:
  int count = 7;
  float speed = 1.5f;
  bool flag = false;
  std::string label = "default";
  pc::Vec3 offset{0.0f};
  pc::Color tint;
  pc::Curve curve;
  std::vector<int> numbers;
  Mood mood = Mood::Calm;
  pc::Ref<pc::SceneObject> object;
  pc::Ref<pc::Transform> point;
  pc::Ref<Everything> sibling;
  std::vector<pc::Ref<pc::Transform>> points;
  pc::TemplateRef prop;
  // Kept behind a setter, as colliders keep their size: content must go through it.
  float Height() const { return height_; }
  void SetHeight(float height) {
    height_ = height;
    ++heightWrites;
  }
  // Counts setter calls; the default height is set by the initialiser and does not count.
  int heightWrites = 0;

 private:
  float height_ = 1.0f;
};

class TemplateTest : public testing::Test {
 protected:
  // The folder does not exist, so templates have to come from AddTemplateJson. The library is
  // given the registry while it is still empty and sees the type registered in this body, so
  // registration may follow construction but must come before loading.
  TemplateTest() : content_("/nonexistent", registry_) {
    registry_.Register<Everything>("Everything")
        .Field("count", &Everything::count)
        .Field("speed", &Everything::speed)
        .Field("flag", &Everything::flag)
        .Field("label", &Everything::label)
        .Field("offset", &Everything::offset)
        .Field("tint", &Everything::tint)
        .Field("curve", &Everything::curve)
        .Field("numbers", &Everything::numbers)
        .Field("mood", &Everything::mood)
        .Field("object", &Everything::object)
        .Field("point", &Everything::point)
        .Field("sibling", &Everything::sibling)
        .Field("points", &Everything::points)
        .Field("prop", &Everything::prop)
        .Field("height", &Everything::Height, &Everything::SetHeight);
    // The target for the template reference fields; without it a correct "prop" would be reported
    // as missing.
    content_.AddTemplateJson("Prefabs/Prop/Fish", {{"name", "Fish"}});
  }

  // Loads a one-component template whose component has `fields`; returns the error logged.
  std::string Broken(nlohmann::json fields) {
    fields["type"] = "Everything";
    // Reuses the name "Bad" for each case, so adding a template again must replace the earlier
    // one. The child "A" is there for references that find an object but not the component they
    // want: it has none.
    content_.AddTemplateJson(
        "Bad", {{"name", "Bad"}, {"components", {fields}}, {"children", {{{"name", "A"}}}}});
    pc::LogCapture log;
    EXPECT_EQ(content_.LoadTemplate("Bad"), nullptr);
    // Only the first line is returned. If nothing was logged the empty text matches none of the
    // expected errors, so the caller's comparison fails.
    return log.Lines().empty() ? "" : log.Lines().front().text;
  }

  // The order matters: the library uses the registry and the world uses the library, so they are
  // built in this order and destroyed in reverse, the world first.
  pc::ComponentRegistry registry_;
  pc::ContentLibrary content_;
  pc::World world_{{.content = &content_}};
};

TEST_F(TemplateTest, EveryFieldKindBindsAndMissingFieldsKeepTheirDefaults) {
  content_.AddTemplateJson("Full",
                           {{"name", "Full"},
                            {"transform", {{"position", {1, 2, 3}}, {"scale", 2}}},
                            {"components",
                             {{{"type", "Everything"},
                               {"speed", 4},
                               {"flag", true},
                               {"label", "pond"},
                               {"offset", {0, 1, 0}},
                               {"tint", "#ff000080"},
                               {"curve", {{0, 0}, {1, 2, 2, 2}}},
                               {"numbers", {1, 2, 3}},
                               {"mood", 1},
                               {"object", "A"},
                               {"point", "A/B"},
                               {"sibling", "."},
                               {"points", {"A", "A/B"}},
                               {"prop", "Prefabs/Prop/Fish"},
                               {"height", 2.5}}}},
                            {"children", {{{"name", "A"}, {"children", {{{"name", "B"}}}}}}}});
  auto tmpl = content_.LoadTemplate("Full");
  ASSERT_TRUE(tmpl);
  pc::SceneObject* root = world_.Instantiate(*tmpl);
  auto* e = root->GetComponent<Everything>();
  // "count" is the field the JSON leaves out, so the default stays.
  EXPECT_EQ(e->count, 7);
  EXPECT_FLOAT_EQ(e->speed, 4.0f);
  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->label, "pond");
  EXPECT_EQ(e->offset, pc::Vec3(0, 1, 0));
  EXPECT_FLOAT_EQ(e->tint.r, 1.0f);
  // The last two digits of the colour are alpha: 80 in hex is 128 of 255.
  EXPECT_NEAR(e->tint.a, 128.0f / 255.0f, 1e-6);
  // Halfway, the end value adds 0.5 * 2 = 1 and the end slope adds -0.125 * 2 = -0.25, which gives
  // 0.75.
  EXPECT_NEAR(e->curve.Evaluate(0.5f), 0.75f, 1e-5);  // Hermite: flat start, slope 2 at the end
  EXPECT_EQ(e->numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(e->mood, Mood::Busy);
  // Paths start below the template's root, so "A/B" is a grandchild of the root, and "." is the
  // object that holds the component.
  EXPECT_EQ(e->object.Get(), &root->GetTransform().Find("A")->Object());
  EXPECT_EQ(e->point.Get(), root->GetTransform().Find("A/B"));
  EXPECT_EQ(e->sibling.Get(), e);
  ASSERT_EQ(e->points.size(), 2u);
  EXPECT_EQ(e->points[1].Get(), root->GetTransform().Find("A/B"));
  ASSERT_TRUE(e->prop);
  EXPECT_EQ(e->prop.Get()->Name(), "Fish");
  EXPECT_FLOAT_EQ(e->Height(), 2.5f);
  EXPECT_EQ(e->heightWrites, 1);
  EXPECT_EQ(root->GetTransform().LocalPosition(), pc::Vec3(1, 2, 3));
  // A single number for scale applies to all three axes.
  EXPECT_EQ(root->GetTransform().LocalScale(), pc::Vec3(2));
}

TEST_F(TemplateTest, TwoCopiesBindTheirOwnObjects) {
  content_.AddTemplateJson("T", {{"name", "T"},
                                 {"components", {{{"type", "Everything"}, {"object", "A"}}}},
                                 {"children", {{{"name", "A"}}}}});
  auto tmpl = content_.LoadTemplate("T");
  pc::SceneObject* one = world_.Instantiate(*tmpl);
  pc::SceneObject* two = world_.Instantiate(*tmpl);
  // Both copies come from one template, so a reference resolved once and shared would point the
  // second copy at the first one's child.
  EXPECT_EQ(one->GetComponent<Everything>()->object->Parent(), one);
  EXPECT_EQ(two->GetComponent<Everything>()->object->Parent(), two);
}

// The fields are merged into an otherwise valid component, and the error is the whole log line,
// not a part of it.
struct BrokenCase {
  nlohmann::json fields;
  std::string error;
};

TEST_F(TemplateTest, BrokenFieldsNameTheFileAndTheJsonPath) {
  // Each case breaks one thing, so the first error is the one under test. The path goes down to
  // the element at fault: in {1, "x"} the second entry is reported as numbers[1].
  const std::vector<BrokenCase> cases = {
      {{{"nope", 1}}, "Bad: $.components[0].nope: unknown field \"nope\" of Everything"},
      {{{"count", 1.5}}, "Bad: $.components[0].count: expected a whole number"},
      {{{"flag", "yes"}}, "Bad: $.components[0].flag: expected true or false"},
      {{{"offset", {1, 2}}}, "Bad: $.components[0].offset: expected an array of 3 numbers"},
      {{{"numbers", {1, "x"}}}, "Bad: $.components[0].numbers[1]: expected a whole number"},
      {{{"object", "Missing"}},
       "Bad: $.components[0].object: no object \"Missing\" in this template"},
      {{{"sibling", "A"}},
       "Bad: $.components[0].sibling: object \"A\" has no component of the field's type"},
      {{{"prop", "Prefabs/Prop/Nothing"}},
       "Bad: $.components[0].prop: no template \"Prefabs/Prop/Nothing\""},
      {{{"prop", "../../etc/passwd"}},
       "Bad: $.components[0].prop: \"../../etc/passwd\" is not a resource path inside the content "
       "folder"},
      {{{"tint", "red"}}, "Bad: $.components[0].tint: expected \"#rrggbb\" or \"#rrggbbaa\""},
      {{{"height", "tall"}}, "Bad: $.components[0].height: expected a number"},
  };
  for (const BrokenCase& c : cases) EXPECT_EQ(Broken(c.fields), c.error) << c.fields.dump();
}

// These faults lie outside a component's fields, in the type name, the object's keys, its children
// or its transform, so each case supplies the whole template instead of going through Broken.
TEST_F(TemplateTest, BrokenTreesAreRefused) {
  const std::vector<std::pair<nlohmann::json, std::string>> cases = {
      {{{"name", "X"}, {"components", {{{"type", "Ghost"}}}}},
       "Bad: $.components[0].type: unknown component type \"Ghost\""},
      {{{"name", "X"}, {"colour", 1}}, "Bad: $.colour: unknown key \"colour\""},
      {{{"name", "X"}, {"children", {{{"tag", "t"}}}}},
       "Bad: $.children[0]: an object needs a \"name\""},
      {{{"name", "X"}, {"transform", {{"position", {1, 2}}}}},
       "Bad: $.transform.position: expected [x, y, z]"},
  };
  for (const auto& [json, error] : cases) {
    content_.AddTemplateJson("Bad", json);
    // A fresh capture for each case keeps the first line from being the previous case's error.
    pc::LogCapture log;
    EXPECT_EQ(content_.LoadTemplate("Bad"), nullptr);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().front().text, error);
  }
}

TEST_F(TemplateTest, ResourcePathsStayInsideTheContentFolder) {
  // One sample for each refused form: empty, absolute, parent steps in the middle or alone, an
  // empty segment, a backslash and a leading dot segment.
  for (const char* bad : {"", "/etc/passwd", "a/../b", "..", "a//b", "a\\b", "./a"}) {
    EXPECT_FALSE(pc::ContentLibrary::IsSafeResourcePath(bad)) << bad;
  }
  EXPECT_TRUE(pc::ContentLibrary::IsSafeResourcePath("Prefabs/UI/UpgradePanel"));
  EXPECT_EQ(content_.LoadTemplate("../Scenes/0-Boot"), nullptr);
}

TEST_F(TemplateTest, SceneReferencesNameARootFirst) {
  // A scene has several roots, so the first part of a path picks the root, unlike in a template.
  // Holder comes before Target on purpose: its reference can only be bound once the later root
  // exists.
  content_.AddSceneJson(3,
                        {{"roots",
                          {{{"name", "Holder"},
                            {"components", {{{"type", "Everything"}, {"point", "Target/Inner"}}}}},
                           {{"name", "Target"}, {"children", {{{"name", "Inner"}}}}}}}});
  ASSERT_TRUE(world_.LoadSceneNow(3));
  auto* e = world_.Find("Holder")->GetComponent<Everything>();
  EXPECT_EQ(e->point.Get(), &world_.Find("Inner")->GetTransform());
  EXPECT_EQ(world_.Find("Holder")->Name(), "Holder");  // scene roots keep their names
}

}  // namespace

namespace {

// Files from the content folder are measured before the JSON reader sees them: one too big
// or nested too deep is refused with a line naming it, and scene files are numbered only by
// a small index at the start of their names.
TEST(ContentFileLimits, OversizedOrDeepFilesAreRefusedAndOddSceneNamesIgnored) {
  pctest::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "Resources");
  std::filesystem::create_directories(dir.Path() / "Scenes");
  const auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir.Path() / name) << text;
  };
  // The brackets are not closed properly either, yet the nesting error is the one expected, so
  // depth has to be checked before parsing.
  write("Resources/Deep.json", R"({"name": "Deep", "children": )" + std::string(30000, '[') + "]");
  {
    // The block closes the stream, so the whole file is on disk before the library reads it.
    std::ofstream big(dir.Path() / "Resources/Big.json");
    big << R"({"name": "Big", "pad": ")";
    const std::string chunk(1 << 20, 'x');
    // 17 chunks of 1048576 bytes make 17825792; the 24 bytes before them and the 2 after give the
    // 17825818 expected in the message.
    for (int i = 0; i < 17; ++i) big << chunk;
    big << "\"}";
  }
  write("Scenes/0-Boot.json", R"({"name": "Boot", "roots": []})");
  write("Scenes/2147483647-Huge.json", R"({"name": "Huge", "roots": []})");
  write("Scenes/100000-Far.json", R"({"name": "Far", "roots": []})");
  write("Scenes/x1-Odd.json", R"({"name": "Odd", "roots": []})");

  pc::ComponentRegistry registry;
  pc::ContentLibrary content(dir.Path(), registry);
  // Opened after the library is built, so the two lines counted below belong to the two loads.
  pc::LogCapture log;
  EXPECT_EQ(content.LoadTemplate("Deep"), nullptr);
  EXPECT_EQ(content.LoadTemplate("Big"), nullptr);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0].text,
            (dir.Path() / "Resources/Deep.json").string() + ": nested deeper than 64 levels");
  EXPECT_NE(log.Lines()[1].text.find("Big.json: 17825818 bytes, more than the 16 MiB"),
            std::string::npos)
      << log.Lines()[1].text;
  // Four scene files were written, but only 0-Boot counts: two indexes are too large and one name
  // does not start with a number.
  EXPECT_EQ(content.SceneCountInBuild(), 1);
}

}  // namespace
