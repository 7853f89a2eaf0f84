/*
 * Lays out small folder trees on disk and checks which content folder is chosen for a program and
 * which places are reported. ContentCandidates turns the program's path, a path relative to it and
 * a checkout's folder into an ordered list, from which FindContent picks. The checkout is a
 * candidate only when a CMakeCache.txt lies beside the program or the program's path is unknown.
 * Fixture tests call Lay before searching, since the result depends on what exists on disk.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "engine/app/ContentLocation.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A folder laid out as a program sees it: bin/pebblecove, perhaps share/pebblecove beside it,
// perhaps a build tree's CMakeCache.txt, and a checkout's content folder elsewhere.
struct Layout {
  bool installedContent = false;
  bool buildTree = false;
  bool checkoutContent = false;
};

class ContentLocationTest : public ::testing::Test {
 protected:
  fs::path Program() const { return root_->Path() / "bin" / "pebblecove"; }
  fs::path Installed() const { return root_->Path() / "share" / "pebblecove"; }
  fs::path Checkout() const { return root_->Path() / "checkout" / "content"; }

  // An empty folder again, for the next case of a table.
  void Fresh() { root_ = std::make_unique<pctest::TempDir>(); }

  // The share folder exists only if installedContent asks for it, while the program file is
  // written for every layout.
  void Lay(const Layout& layout) {
    fs::create_directories(Program().parent_path());
    std::ofstream(Program()) << "program";
    if (layout.installedContent) fs::create_directories(Installed());
    if (layout.buildTree) std::ofstream(Program().parent_path() / "CMakeCache.txt") << "cache";
    if (layout.checkoutContent) fs::create_directories(Checkout());
  }

  pc::ContentSearch Find() const {
    // The relative path starts from the program's folder, bin. The tests compare paths by their
    // elements and not by the file they reach, so the candidate must come out as share/pebblecove
    // without "bin/..".
    return pc::FindContent(pc::ContentCandidates(Program(), "../share/pebblecove", Checkout()));
  }

  // Held by pointer so that Fresh can replace it. The path helpers compute their result on each
  // call and so follow the new folder.
  std::unique_ptr<pctest::TempDir> root_ = std::make_unique<pctest::TempDir>();
};

TEST_F(ContentLocationTest, AnInstalledProgramReadsTheContentBesideItAndNeverTheCheckout) {
  Lay({.installedContent = true, .checkoutContent = true});
  const pc::ContentSearch search = Find();
  EXPECT_TRUE(search.found);
  EXPECT_EQ(search.dir, Installed());
  EXPECT_EQ(search.looked, std::vector<fs::path>{Installed()});
}

TEST_F(ContentLocationTest, AnInstalledProgramWithoutItsContentSaysWhereItLookedInOneLine) {
  // The checkout is there, yet an installed game must not quietly play it.
  Lay({.checkoutContent = true});
  const pc::ContentSearch search = Find();
  EXPECT_FALSE(search.found);
  // A failed search still names the first candidate as its folder.
  EXPECT_EQ(search.dir, Installed());
  EXPECT_EQ(search.Problem(), "cannot find the game's content: looked in " + Installed().string());
  EXPECT_EQ(search.Problem().find('\n'), std::string::npos);
}

TEST_F(ContentLocationTest, AFileWhereTheContentFolderShouldBeDoesNotCount) {
  Lay({});
  // Without the parent folder the stream would fail silently, and the test would pass because
  // nothing is there rather than because a file is.
  fs::create_directories(Installed().parent_path());
  std::ofstream(Installed()) << "not a folder";
  EXPECT_FALSE(Find().found);
}

TEST_F(ContentLocationTest, AProgramInItsBuildTreeTriesBesideItselfThenTheCheckout) {
  struct Case {
    Layout layout;
    bool found;
    bool installedChosen;
  };
  for (const Case& c :
       {Case{{.buildTree = true, .checkoutContent = true}, true, false},
        Case{{.installedContent = true, .buildTree = true, .checkoutContent = true}, true, true},
        Case{{.buildTree = true}, false, true}}) {
    // Without a new folder the second row's installed content would still be there for the third,
    // which expects nothing to be found.
    Fresh();
    Lay(c.layout);
    const pc::ContentSearch search = Find();
    EXPECT_EQ(search.found, c.found);
    EXPECT_EQ(search.dir, c.installedChosen ? Installed() : Checkout());
    // Both candidates are listed even when the first one is found, as in the second row.
    EXPECT_EQ(search.looked, (std::vector<fs::path>{Installed(), Checkout()}));
  }
}

TEST_F(ContentLocationTest, WithoutTheProgramsOwnPathOnlyTheCheckoutIsLeft) {
  Lay({.checkoutContent = true});
  const pc::ContentSearch search =
      pc::FindContent(pc::ContentCandidates(std::nullopt, "../share/pebblecove", Checkout()));
  EXPECT_TRUE(search.found);
  EXPECT_EQ(search.dir, Checkout());
  EXPECT_EQ(search.looked, std::vector<fs::path>{Checkout()});
}

TEST(ContentSearchProblemTest, NamesEveryPlaceInOrder) {
  const pc::ContentSearch search{.dir = "/a", .looked = {"/a", "/b", "/c"}, .found = false};
  EXPECT_EQ(search.Problem(), "cannot find the game's content: looked in /a, /b and /c");
}

TEST(OwnExecutableTest, IsThisTestProgram) {
  const std::optional<fs::path> own = pc::OwnExecutable();
  ASSERT_TRUE(own.has_value());
  // Compares the files themselves, so a different spelling of the path still passes. The /proc
  // link ties this test to Linux.
  EXPECT_TRUE(fs::equivalent(*own, "/proc/self/exe"));
}

}  // namespace
