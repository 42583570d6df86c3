// The shipped start script on a fresh demo database, the whole client in
// this process on the headless window layer: what a double click on a
// version in the version window shows, what it leaves of the store, and
// the product menu's Update and Release after it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/sys/sys_env.h"
#include "base/sys/sys_state.h"
#include "base/sys/tests/tool_run.h"
#include "client/app/gui_application.h"
#include "client/app/tests/running_client_fixture.h"
#include "client/bridges/sv_bindings.h"
#include "client/items/item_kinds.h"
#include "client/items/tree_item.h"
#include "client/views/product_view.h"
#include "client/views/version_view.h"
#include "client/views/view_coordinator.h"
#include "platform/core/input.h"
#include "toolkit/frames/tk_frame.h"

namespace {

using tooltest::ReadFile;

class ShownVersionTest : public clientrun::RunningClientTest {
 protected:
  void SetUp() override {
    RunningClientTest::SetUp();
    demo_ = tree_.Path("demo");
    const auto made = tooltest::RunTool(std::string(KV_SOURCE_DIR) + "/scripts/make-demo-db", {demo_},
                                        {std::string("KIVRASTO_PROGRAM=") + KV_KIVRASTO, "PATH=/usr/bin:/bin"}, tree_.Root(), 120);
    ASSERT_EQ(made.exit_code, 0) << made.out << made.err;
    saved_.emplace_back("KIVRASTO_ROOT", std::getenv("KIVRASTO_ROOT") != nullptr ? std::getenv("KIVRASTO_ROOT") : "");
    env_Set("CILBASE", demo_ + "/cilbase.cil");
    env_Set("KIVRASTO_ROOT", demo_);
    sys_ResetForTests();
  }

  static ProductViewController& Products(ClientProgram& program) {
    return *program.application().coordinator()->coordinator().product_view();
  }
  static ViewCoordinator& Coordinator(ClientProgram& program) {
    return program.application().coordinator()->coordinator();
  }
  static VersionViewController& Versions(ClientProgram& program) {
    return *program.application().coordinator()->coordinator().version_view();
  }
  static TreeItem* Named(TreeItem* list, int kinds, const std::string& name) {
    for (TreeItem* item = list; item != nullptr; item = item->next())
      if (item->IsKind(kinds) && item->GetText(SLOT_PRODUCT) == name) return item;
    return nullptr;
  }
  // The version item of the name anywhere in the version view's graph.
  static TreeItem* Version(TreeItem* list, const std::string& name) {
    for (TreeItem* item = list; item != nullptr; item = item->next()) {
      if (item->IsKind(KIND_VERSION) && item->GetText(SLOT_VERSION) == name) return item;
      if (TreeItem* found = Version(item->children(), name); found != nullptr) return found;
    }
    return nullptr;
  }
  template <class View>
  static void ClickOn(View& view, TreeItem* item, int count) {
    ASSERT_NE(item, nullptr);
    const Rect box = item->WindowOuter(view.scroll());
    const int x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
    if (count == 2) view.DoubleClick(x, y);
    else view.Click(x, y);
  }
  static std::vector<std::string> Documents(TreeItem* product) {
    std::vector<std::string> names;
    for (TreeItem* item = product->children(); item != nullptr; item = item->next())
      if (item->IsKind(KIND_DOCUMENT)) names.push_back(item->GetText(SLOT_DOCUMENT));
    return names;
  }

  static std::string Footer(ClientProgram& p) {
    return p.application().product_window()->footer()->text(0).ToLatin1();
  }
  static TreeItem* Document(TreeItem* product, const std::string& name) {
    for (TreeItem* item = product->children(); item != nullptr; item = item->next())
      if (item->IsKind(KIND_DOCUMENT) && item->GetText(SLOT_DOCUMENT) == name) return item;
    return nullptr;
  }

  // The identity the document's row shows (with its number).
  static std::string Shown(TreeItem* document) {
    return document != nullptr ? SvValue_FromDocumentItem(document)->GetIdentity() : std::string();
  }
  tooltest::ToolRun Kivrasto(const std::vector<std::string>& words) {
    return tooltest::RunTool(KV_KIVRASTO, words, {"CILBASE=" + demo_ + "/cilbase.cil", "KIVRASTO_ROOT=" + demo_}, demo_);
  }

  std::string demo_;
};

TEST_F(ShownVersionTest, ADoubleClickedVersionOfAClosedProductShowsItsDocumentsAndWritesNoStoredFile) {
  const std::string script = ReadFile(std::string(KV_SOURCE_DIR) + "/svx/sorvelain.svx");
  const std::string listed = ReadFile(demo_ + "/cilbase.cil");
  testing::internal::CaptureStderr();
  RunClient(script,
            {
                // The list names no version of guide: opening it says so,
                // naming no blank version.
                [&](ClientProgram& p) {
                  ClickOn(Products(p), Named(Products(p).root(), KIND_ANY_PRODUCT, "guide"), 2);
                  EXPECT_EQ(Footer(p), "Folder guide has no current version. Select a version in VersionView.");
                },
                // guide, closed, is selected: the version window shows its
                // versions.
                [&](ClientProgram& p) {
                  ClickOn(Products(p), Named(Products(p).root(), KIND_ANY_PRODUCT, "guide"), 1);
                  ASSERT_NE(Version(Versions(p).root(), "g2"), nullptr);
                },
                [&](ClientProgram& p) {
                  ClickOn(Versions(p), Version(Versions(p).root(), "g2"), 2);
                  TreeItem* guide = Named(Products(p).root(), KIND_ANY_PRODUCT, "guide");
                  ASSERT_NE(guide, nullptr);
                  EXPECT_EQ(guide->GetText(SLOT_VERSION), "g2");
                  EXPECT_EQ(Documents(guide), std::vector<std::string>{"start.txt"});
                  EXPECT_EQ(ReadFile(demo_ + "/cilbase.cil"), listed);
                },
                // The next double click on guide closes what it shows.
                [&](ClientProgram& p) {
                  TreeItem* guide = Named(Products(p).root(), KIND_ANY_PRODUCT, "guide");
                  ClickOn(Products(p), guide, 2);
                  EXPECT_EQ(guide->children(), nullptr);
                },
                // manual in r1 shows r1's two documents, not w's.
                [&](ClientProgram& p) {
                  ClickOn(Products(p), Named(Products(p).root(), KIND_ANY_PRODUCT, "manual"), 1);
                },
                [&](ClientProgram& p) {
                  ClickOn(Versions(p), Version(Versions(p).root(), "r1"), 2);
                  TreeItem* manual = Named(Products(p).root(), KIND_ANY_PRODUCT, "manual");
                  ASSERT_NE(manual, nullptr);
                  EXPECT_EQ(manual->GetText(SLOT_VERSION), "r1");
                  EXPECT_EQ(Documents(manual), (std::vector<std::string>{"install.txt", "intro.txt"}));
                  EXPECT_EQ(ReadFile(demo_ + "/cilbase.cil"), listed);
                },
                // A refresh of everything keeps the version looked at.
                [&](ClientProgram& p) {
                  Call(p, "ProductView.OnRefresh");
                  TreeItem* manual = Named(Products(p).root(), KIND_ANY_PRODUCT, "manual");
                  ASSERT_NE(manual, nullptr);
                  EXPECT_EQ(manual->GetText(SLOT_VERSION), "r1");
                },
            });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("[box]"), std::string::npos) << err;
  EXPECT_EQ(ReadFile(demo_ + "/cilbase.cil"), listed);
}

TEST_F(ShownVersionTest, ProductUpdateShowsTheNewWorkVersionThatReleaseThenReleases) {
  const std::string script = ReadFile(std::string(KV_SOURCE_DIR) + "/svx/sorvelain.svx");
  const std::string listed = ReadFile(demo_ + "/cilbase.cil");
  testing::internal::CaptureStderr();
  RunClient(script,
            {
                [&](ClientProgram& p) {
                  ClickOn(Products(p), Named(Products(p).root(), KIND_ANY_PRODUCT, "guide"), 1);
                },
                [&](ClientProgram& p) { ClickOn(Versions(p), Version(Versions(p).root(), "g3"), 2); },
                [&](ClientProgram& p) {
                  Call(p, "ProductView.OnUpdateProduct");
                  TreeItem* guide = Named(Products(p).root(), KIND_ANY_PRODUCT, "guide");
                  ASSERT_NE(guide, nullptr);
                  EXPECT_EQ(guide->GetText(SLOT_VERSION), "w");
                },
                [&](ClientProgram& p) {
                  Call(p, "ProductView.OnReleaseProduct");
                  TreeItem* guide = Named(Products(p).root(), KIND_ANY_PRODUCT, "guide");
                  ASSERT_NE(guide, nullptr);
                  EXPECT_EQ(guide->GetText(SLOT_VERSION), "r1");
                },
                // A refresh keeps the release shown, not the version shown
                // before the update.
                [&](ClientProgram& p) {
                  Call(p, "ProductView.OnRefresh");
                  TreeItem* guide = Named(Products(p).root(), KIND_ANY_PRODUCT, "guide");
                  ASSERT_NE(guide, nullptr);
                  EXPECT_EQ(guide->GetText(SLOT_VERSION), "r1");
                },
            });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("[box]"), std::string::npos) << err;
  const auto shown = tooltest::RunTool(KV_KIVRASTO, {"show", "versions", "guide"},
                                       {"CILBASE=" + demo_ + "/cilbase.cil", "KIVRASTO_ROOT=" + demo_}, demo_);
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_NE(shown.out.find("r1"), std::string::npos) << shown.out;
  // The list named no version of guide: the release leaves it so.
  EXPECT_EQ(ReadFile(demo_ + "/cilbase.cil"), listed);
}

// guide, closed, shows no version: Product > Release says so in the footer
// instead of a box naming a blank version, and the store keeps its versions.
TEST_F(ShownVersionTest, ReleaseOfAProductShowingNoVersionSaysWhyWithoutABox) {
  const std::string script = ReadFile(std::string(KV_SOURCE_DIR) + "/svx/sorvelain.svx");
  const std::string listed = ReadFile(demo_ + "/cilbase.cil");
  const std::vector<std::string> env = {"CILBASE=" + demo_ + "/cilbase.cil", "KIVRASTO_ROOT=" + demo_};
  const auto before = tooltest::RunTool(KV_KIVRASTO, {"show", "versions", "guide"}, env, demo_);
  testing::internal::CaptureStderr();
  RunClient(script,
            {
                [&](ClientProgram& p) {
                  ClickOn(Products(p), Named(Products(p).root(), KIND_ANY_PRODUCT, "guide"), 1);
                },
                [&](ClientProgram& p) {
                  Call(p, "ProductView.OnReleaseProduct");
                  EXPECT_EQ(Footer(p), "Not released: guide shows no version");
                },
            });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("[box]"), std::string::npos) << err;
  EXPECT_EQ(err.find("(guide;)"), std::string::npos) << err;
  const auto after = tooltest::RunTool(KV_KIVRASTO, {"show", "versions", "guide"}, env, demo_);
  EXPECT_EQ(after.exit_code, 0) << after.err;
  EXPECT_EQ(after.out, before.out);
  EXPECT_EQ(ReadFile(demo_ + "/cilbase.cil"), listed);
}

// The demo's manual w has intro.txt in work, its working file as r2 stored
// it, and install.txt released.
TEST_F(ShownVersionTest, UnUpdateAsksBeforeAChangedWorkingFileAndKeepsIt) {
  const std::string script = ReadFile(std::string(KV_SOURCE_DIR) + "/svx/sorvelain.svx");
  const std::string working = demo_ + "/docs/manual/wmanual/intro.txt";
  const std::string changed = "The intro, changed in work.\r\n";
  const std::string kept = demo_ + "/docs/manual/wmanual/intro.BAK";
  auto manual = [](ClientProgram& p) { return Named(Products(p).root(), KIND_ANY_PRODUCT, "manual"); };
  auto select = [&](ClientProgram& p, const std::string& name) {
    TreeItem* document = Document(manual(p), name);
    ASSERT_NE(document, nullptr) << name;
    ClickOn(Products(p), document, 1);
  };
  RunClient(script,
            {
                [&](ClientProgram& p) { ClickOn(Products(p), manual(p), 2); },
                // Already in work: Update says so and leaves it as it is.
                [&](ClientProgram& p) {
                  select(p, "intro.txt");
                  Call(p, "ProductView.OnUpdate");
                  EXPECT_EQ(Footer(p), "Not updated: (manual;w)intro.txt;3 is in work already");
                },
                // Unchanged, it goes back without a question.
                [&](ClientProgram& p) {
                  select(p, "intro.txt");
                  Call(p, "ProductView.OnUnUpdate");
                  EXPECT_EQ(Footer(p), "Unupdated (manual;w)intro.txt;2");
                  EXPECT_FALSE(std::filesystem::exists(kept));
                  select(p, "intro.txt");
                  Call(p, "ProductView.OnUpdate");
                  tooltest::WriteFile(working, changed);
                  select(p, "intro.txt");
                },
                // Changed: asked, and No leaves it in work as it is.
                [&](ClientProgram& p) { Call(p, "ProductView.OnUnUpdate"); },
                [&](ClientProgram&) { pw::input::Key('N'); },
                [&](ClientProgram& p) {
                  EXPECT_EQ(Footer(p), "Not unupdated: (manual;w)intro.txt;3");
                  EXPECT_EQ(ReadFile(working), changed);
                  ASSERT_NE(Document(manual(p), "intro.txt"), nullptr);
                  EXPECT_TRUE(Document(manual(p), "intro.txt")->Has(ITEM_WORKING));
                  select(p, "intro.txt");
                },
                // Yes: the changes are kept beside it, and said where.
                [&](ClientProgram& p) { Call(p, "ProductView.OnUnUpdate"); },
                [&](ClientProgram&) { pw::input::Key('Y'); },
                [&](ClientProgram& p) {
                  EXPECT_EQ(Footer(p), "Unupdated (manual;w)intro.txt;2; its working file is kept as " + kept);
                  EXPECT_EQ(ReadFile(kept), changed);
                  ASSERT_NE(Document(manual(p), "intro.txt"), nullptr);
                  EXPECT_FALSE(Document(manual(p), "intro.txt")->Has(ITEM_WORKING));
                },
                // A document not in work: Release and UnUpdate say why not.
                [&](ClientProgram& p) {
                  select(p, "install.txt");
                  Call(p, "ProductView.OnReleaseDocument");
                  EXPECT_EQ(Footer(p), "Not released: (manual;w)install.txt;1 is not in work");
                  Call(p, "ProductView.OnUnUpdate");
                  EXPECT_EQ(Footer(p), "Not unupdated: (manual;w)install.txt;1 is not in work");
                },
                // Edit in a released version opens a copy and says so (no
                // program opens it here: the box says that apart).
                [&](ClientProgram& p) {
                  ClickOn(Versions(p), Version(Versions(p).root(), "r1"), 2);
                  select(p, "intro.txt");
                  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
                  env_Set("PATH", tree_.Dir("nothing"));
                  Call(p, "ProductView.OnEdit");
                  env_Set("PATH", path);
                  EXPECT_EQ(Footer(p),
                            "(manual;r1)intro.txt;1 is not in work: it opens as a read-only copy, changes to it are not kept");
                },
                // Nor can Update take a document of a released version into
                // work; it says so.
                [&](ClientProgram& p) {
                  select(p, "intro.txt");
                  Call(p, "ProductView.OnUpdate");
                  EXPECT_EQ(Footer(p), "Not updated: (manual;r1)intro.txt;1 cannot be taken into work");
                },
            });
}

// The version chosen for manual belongs to manual, not to the item that
// showed another version when it was chosen: fix, then w, stays w through
// File > Refresh, the tick's refresh and another user's change of the list,
// and a file dropped then is made in w. Once w is released by another user
// the product shows the list's version and the footer says so.
TEST_F(ShownVersionTest, AChosenVersionStaysThroughRefreshesAndChangesOfTheListAndTakesTheDrops) {
  const std::string script = ReadFile(std::string(KV_SOURCE_DIR) + "/svx/sorvelain.svx");
  const std::string dropped = tree_.Path("meant-for-w.txt");
  tooltest::WriteFile(dropped, "Meant for w.\r\n");
  auto manual = [](ClientProgram& p) { return Named(Products(p).root(), KIND_ANY_PRODUCT, "manual"); };
  auto shows = [&](ClientProgram& p) {
    TreeItem* item = manual(p);
    return item != nullptr ? item->GetText(SLOT_VERSION) : std::string("(no manual)");
  };
  RunClient(script,
            {
                [&](ClientProgram& p) { ClickOn(Products(p), manual(p), 1); },
                [&](ClientProgram& p) {
                  ClickOn(Versions(p), Version(Versions(p).root(), "fix"), 2);
                  EXPECT_EQ(shows(p), "fix");
                },
                [&](ClientProgram& p) {
                  ClickOn(Versions(p), Version(Versions(p).root(), "w"), 2);
                  EXPECT_EQ(shows(p), "w");
                  EXPECT_EQ(Footer(p), "Showing manual w");
                },
                [&](ClientProgram& p) {
                  Call(p, "ProductView.OnRefresh");
                  EXPECT_EQ(shows(p), "w");
                  std::string why;
                  EXPECT_EQ(Coordinator(p).DropFileInProductView(dropped, "meant-for-w.txt", manual(p), &why), 0)
                      << why;
                },
                // Another user makes the list name r1.
                [&](ClientProgram& p) {
                  EXPECT_NE(Document(manual(p), "meant-for-w.txt"), nullptr);
                  EXPECT_TRUE(std::filesystem::exists(demo_ + "/docs/manual/wmanual/meant-for-w.txt"));
                  EXPECT_FALSE(std::filesystem::exists(demo_ + "/docs/manual/fixmanual/meant-for-w.txt"));
                  const auto set = Kivrasto({"set", "version", "manual", "r1"});
                  ASSERT_EQ(set.exit_code, 0) << set.out << set.err;
                  Coordinator(p).RefreshChanged();
                  EXPECT_EQ(shows(p), "w");
                  Call(p, "ProductView.OnRefresh");
                  EXPECT_EQ(shows(p), "w");
                },
                // Another user releases w: the tick's refresh finds it gone.
                [&](ClientProgram& p) {
                  const auto released = Kivrasto({"release", "product", "manual", "w", "r3"});
                  ASSERT_EQ(released.exit_code, 0) << released.out << released.err;
                  Coordinator(p).RefreshChanged();
                  EXPECT_EQ(shows(p), "r1");
                  EXPECT_EQ(Footer(p), "Version w of manual no longer exists: showing manual r1");
                  const std::vector<std::string> log = LogLines(p);
                  EXPECT_EQ(std::count(log.begin(), log.end(), "Version w of manual no longer exists: showing manual r1"), 1)
                      << "the log has the footer's message once";
                },
            });
}

// The demo's manual w has install.txt released (;1 of r1). Document >
// Edit shows it in work at once, so UnUpdate right after finds it there;
// the messages name the number the row shows; the working file an undone
// update left, kept aside by the next update, is named in the footer.
TEST_F(ShownVersionTest, EditShowsTheDocumentInWorkAtOnceAndMessagesNameTheNumberShown) {
  const std::string script = ReadFile(std::string(KV_SOURCE_DIR) + "/svx/sorvelain.svx");
  const std::string working = demo_ + "/docs/manual/wmanual/install.txt";
  auto manual = [](ClientProgram& p) { return Named(Products(p).root(), KIND_ANY_PRODUCT, "manual"); };
  auto install = [&](ClientProgram& p) { return Document(manual(p), "install.txt"); };
  auto select = [&](ClientProgram& p) {
    ASSERT_NE(install(p), nullptr);
    ClickOn(Products(p), install(p), 1);
  };
  auto edit = [&](ClientProgram& p) {
    // No program opens it here: the box says that apart.
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    env_Set("PATH", tree_.Dir("nothing"));
    Call(p, "ProductView.OnEdit");
    env_Set("PATH", path);
  };
  RunClient(script,
            {
                [&](ClientProgram& p) { ClickOn(Products(p), manual(p), 2); },
                [&](ClientProgram& p) {
                  select(p);
                  Call(p, "ProductView.OnUpdate");
                  EXPECT_EQ(Footer(p), "Updated (manual;w)install.txt;2");
                  EXPECT_EQ(Shown(install(p)), "(manual;w)install.txt;2");
                  select(p);
                  Call(p, "ProductView.OnUnUpdate");
                  EXPECT_EQ(Footer(p), "Unupdated (manual;w)install.txt;1");
                  EXPECT_EQ(Shown(install(p)), "(manual;w)install.txt;1");
                  ASSERT_TRUE(std::filesystem::exists(working)) << "an undone update leaves its working file";
                  // Work written there after the update was undone is kept
                  // aside by the next one, and the footer says where.
                  tooltest::WriteFile(working, "written after the undo\r\n");
                  select(p);
                  edit(p);
                  EXPECT_EQ(Footer(p), "Updated (manual;w)install.txt;2; update document: a working file was there "
                                       "already: kept as " + demo_ + "/docs/manual/wmanual/install.BAK");
                  ASSERT_NE(install(p), nullptr);
                  EXPECT_TRUE(install(p)->Has(ITEM_WORKING)) << "in work without waiting for a refresh";
                  select(p);
                  Call(p, "ProductView.OnUnUpdate");
                  EXPECT_EQ(Footer(p), "Unupdated (manual;w)install.txt;1");
                  select(p);
                  edit(p);
                  select(p);
                  Call(p, "ProductView.OnReleaseDocument");
                  EXPECT_EQ(Footer(p), "Released " + Shown(install(p)));
                },
            });
}

// Lists damaged under the versions the version window shows: a double click
// on r1 while manual's version list holds a line with an ESC and a NUL, and
// on w while w's own list has two records run together, name the list's
// line and why in the footer and the log as the console writes them, not a
// version that does not exist or a product with no documents; File >
// Refresh names w's list again.
TEST_F(ShownVersionTest, ADamagedListOfAVersionChosenInTheVersionWindowIsNamedInTheFooterAndTheLog) {
  const std::string script = ReadFile(std::string(KV_SOURCE_DIR) + "/svx/sorvelain.svx");
  const std::string versions = demo_ + "/docs/manual/rmanual/cil.cil";
  const std::string own = demo_ + "/docs/manual/wmanual/cil.cil";
  const std::string versions_whole = ReadFile(versions);
  const std::string own_whole = ReadFile(own);
  ::chmod(versions.c_str(), 0644);
  ::chmod(own.c_str(), 0644);
  static constexpr char kLine[] = "+r9-r1\x1B[31m-r9\0-a-0-x\r\n";
  const std::string versions_line =
      std::to_string(std::count(versions_whole.begin(), versions_whole.end(), '\n') + 1);
  const std::string versions_message =
      "damaged version list: " + versions + ": line " + versions_line +
      " ('+r9-r1\\x1B[31m-r9\\x00-a-0-x'): field 3 ('r9\\x00') holds the character 0x00";
  // w's last two records run together.
  ASSERT_TRUE(own_whole.ends_with("\r\n")) << own_whole;
  const std::size_t end = own_whole.rfind("\r\n", own_whole.size() - 3);
  const std::size_t start = own_whole.rfind('\n', end - 1) + 1;
  const std::string own_glued = own_whole.substr(0, end) + own_whole.substr(end + 2);
  const std::string own_message =
      "damaged version list: " + own + ": line " +
      std::to_string(std::count(own_glued.begin(), own_glued.begin() + static_cast<long>(start), '\n') + 1) + " ('" +
      own_glued.substr(start, own_glued.size() - 2 - start) + "'): ";
  auto manual = [](ClientProgram& p) { return Named(Products(p).root(), KIND_ANY_PRODUCT, "manual"); };
  auto logged = [](ClientProgram& p, const std::string& text) {
    const std::vector<std::string> lines = LogLines(p);
    return std::count(lines.begin(), lines.end(), text);
  };
  RunClient(script,
            {
                [&](ClientProgram& p) { ClickOn(Products(p), manual(p), 1); },
                [&](ClientProgram& p) {
                  tooltest::WriteFile(versions, versions_whole + std::string(kLine, sizeof kLine - 1));
                  ClickOn(Versions(p), Version(Versions(p).root(), "r1"), 2);
                  EXPECT_EQ(Footer(p), versions_message);
                  EXPECT_EQ(logged(p, versions_message), 1) << ::testing::PrintToString(LogLines(p));
                  tooltest::WriteFile(versions, versions_whole);
                },
                [&](ClientProgram& p) {
                  tooltest::WriteFile(own, own_glued);
                  ClickOn(Versions(p), Version(Versions(p).root(), "w"), 2);
                  EXPECT_EQ(Footer(p).rfind(own_message, 0), 0u) << Footer(p);
                  EXPECT_GT(Footer(p).size(), own_message.size()) << "no reason after the line";
                  EXPECT_EQ(logged(p, Footer(p)), 1) << ::testing::PrintToString(LogLines(p));
                  EXPECT_TRUE(Documents(manual(p)).empty());
                },
                [&](ClientProgram& p) {
                  p.application().product_window()->footer()->SetText(0, WString(""));
                  Call(p, "ProductView.OnRefresh");
                  EXPECT_EQ(Footer(p).rfind(own_message, 0), 0u) << Footer(p);
                  tooltest::WriteFile(own, own_whole);
                },
            });
  tooltest::WriteFile(versions, versions_whole);
  tooltest::WriteFile(own, own_whole);
}

// The product list found holding a line with an ESC and a NUL at File >
// Refresh: the log names it whole, the control bytes written as "\x1B" and
// "\x00", not drawn as a box glyph or ending the line.
TEST_F(ShownVersionTest, ADamagedProductListIsNamedWholeInTheLog) {
  const std::string script = ReadFile(std::string(KV_SOURCE_DIR) + "/svx/sorvelain.svx");
  const std::string base = demo_ + "/cilbase.cil";
  const std::string whole = ReadFile(base);
  static constexpr char kLine[] = "+r9-r1\x1B[31m-r9\0-a-0-x\r\n";
  const std::string message = "damaged version list: " + base + ": line " +
                              std::to_string(std::count(whole.begin(), whole.end(), '\n') + 1) +
                              " ('+r9-r1\\x1B[31m-r9\\x00-a-0-x'): field 3 ('r9\\x00') holds the character 0x00";
  std::vector<std::string> log;
  testing::internal::CaptureStderr();
  RunClient(script, {[&](ClientProgram& p) {
                       tooltest::WriteFile(base, whole + std::string(kLine, sizeof kLine - 1));
                       Call(p, "ProductView.OnRefresh");
                     },
                     [&](ClientProgram& p) { log = LogLines(p); }});
  testing::internal::GetCapturedStderr();
  tooltest::WriteFile(base, whole);
  EXPECT_EQ(std::count(log.begin(), log.end(), message), 1) << ::testing::PrintToString(log);
}

}  // namespace
