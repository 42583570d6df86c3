// Drag and drop of the views on the store the console program made: what a
// dragged item offers and gives (the selection converters), what a view
// takes from a drop and whom it tells (the drop requestors and the
// coordinator), and the feedback while a drag passes over a view.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "base/names/temp_file.h"
#include "base/sys/files/private_dir.h"
#include "base/sys/files/temp_names.h"
#include "client/views/drop_requestor.h"
#include "client/views/selection_converter.h"
#include "client/views/tests/views_fixture.h"

namespace {

namespace fs = std::filesystem;
using viewtest::ViewsTest;
using Targets = std::vector<std::string>;

std::string Text(const DndValue& v) { return std::string(v.data.begin(), v.data.end()); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

class DndViewsTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    StartViews();
    p = Top("p");
    ASSERT_EQ(products().Fill(p), 1);
    products().Relayout(nullptr);
  }
  TreeItem* Child(TreeItem* product, const std::string& name) {
    for (TreeItem* child = product->children(); child != nullptr; child = child->next())
      if (child->GetName() == name) return child;
    return nullptr;
  }
  void SelectOnly(ViewBase& view, TreeItem* item) {
    view.DeselectAll();
    item->state |= ITEM_SELECTED;
  }
  Targets TargetsOf(SelectionConverter& converter) {
    Targets targets;
    converter.ListTargets(0, &targets);
    return targets;
  }
  // The item's middle in the canvas's client coordinates.
  static pw::POINT Middle(ViewBase& view, TreeItem* item) {
    const Rect box = item->WindowOuter(view.scroll());
    return {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  }
  int Receive(DropRequestor& to, ViewBase& view, TreeItem* at, const std::string& target, const std::string& text,
              const char* selection = "DND", int count = 1) {
    const pw::POINT m = Middle(view, at);
    return to.Receive(count, m.x, m.y, selection, target, Bytes(text), text.size(), 8);
  }
  std::vector<std::string> Selected(ViewBase& view) {
    std::vector<TreeItem*> items;
    view.CollectSelected(0xFFFF, items);
    std::vector<std::string> names;
    for (TreeItem* item : items) names.push_back(item->GetName());
    return names;
  }

  tooltest::TempTree files;
  TreeItem* p = nullptr;
};

TEST_F(DndViewsTest, ADocumentOffersItsFileItsCopyAndItsIdentity) {
  TreeItem* a1 = Child(p, "a1.txt");
  SelectOnly(products(), a1);
  SelectionConverter& c = *coordinator->product_converter();
  EXPECT_EQ(TargetsOf(c), (Targets{"TARGETS", "NAME", "STRING", "TEXT", "LENGTH", "FILE_NAME", "_TALVRIND_DOC_ID"}));
  DndValue v;
  ASSERT_EQ(c.Convert(0, "DND", "NAME", &v), 0);
  EXPECT_EQ(Text(v), "Kivrasto");
  EXPECT_EQ(v.type, "TEXT");
  for (const char* target : {"STRING", "TEXT"}) {
    ASSERT_EQ(c.Convert(0, "DND", target, &v), 0) << target;
    EXPECT_EQ(Text(v), "a1.txt\n");
    EXPECT_EQ(v.type, "STRING");
    EXPECT_EQ(v.count, 7u);
    EXPECT_EQ(v.format, 8);
  }
  ASSERT_EQ(c.Convert(0, "DND", "LENGTH", &v), 0);
  std::int32_t n = 0;
  ASSERT_EQ(v.data.size(), sizeof n);
  std::memcpy(&n, v.data.data(), sizeof n);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(v.type, "INTEGER");
  EXPECT_EQ(v.format, 32);
  ASSERT_EQ(c.Convert(0, "DND", "_TALVRIND_DOC_ID", &v), 0);
  EXPECT_EQ(Text(v), "(p;w)a1.txt");
  ASSERT_EQ(c.Convert(0, "DND", "FILE_NAME", &v), 0);
  const std::string copy = Text(v);
  EXPECT_EQ(copy, sys_PrivateDir() + "/a1.txt") << "in the private directory under the document's name";
  EXPECT_EQ(ReadAll(copy), "a1.txt\n");
  for (const char* target : {"DELETE", "_TALVRIND_PRODUCT", "OLE", "TARGETS", "nonsense"})
    EXPECT_EQ(c.Convert(0, "DND", target, &v), -1) << target;
  EXPECT_EQ(c.Convert(1, "DND", "NAME", &v), 0) << "NAME needs no item";
  EXPECT_EQ(c.Convert(1, "DND", "_TALVRIND_DOC_ID", &v), -1) << "one item only is selected";
  // The copies go with the converter.
  coordinator.reset();
  EXPECT_FALSE(fs::exists(copy));
}

TEST_F(DndViewsTest, AProductOffersOnlyItsIdentity) {
  SelectOnly(products(), p);
  SelectionConverter& c = *coordinator->product_converter();
  EXPECT_EQ(TargetsOf(c), (Targets{"TARGETS", "NAME", "_TALVRIND_PRODUCT"}));
  DndValue v;
  ASSERT_EQ(c.Convert(0, "DND", "_TALVRIND_PRODUCT", &v), 0);
  EXPECT_EQ(Text(v).rfind("p,w,", 0), 0u) << Text(v);
  EXPECT_EQ(c.Convert(0, "DND", "STRING", &v), -1);
  EXPECT_EQ(c.Convert(0, "DND", "FILE_NAME", &v), -1);
  EXPECT_EQ(c.Delete(), 0) << "nothing selected to open";
  EXPECT_EQ(coordinator->version_converter()->Delete(), -1);
}

TEST_F(DndViewsTest, FilesThatAreEmptyMissingUnreadableOrShortGiveNoContents) {
  TreeItem* a1 = Child(p, "a1.txt");
  SelectOnly(products(), a1);
  SelectionConverter& c = *coordinator->product_converter();
  DndValue v;
  struct Case {
    std::string name;
    std::string path;
    Targets targets;
    int string_answer;
    int copy_answer;
  };
  std::vector<Case> cases = {
      {"empty", files.Write("empty.txt", ""), {"TARGETS", "NAME", "FILE_NAME", "_TALVRIND_DOC_ID"}, -1, 0},
      {"missing", files.Path("gone.txt"), {"TARGETS", "NAME", "_TALVRIND_DOC_ID"}, -1, -1},
      // A directory where the file was: its size reads, its bytes do not.
      {"unreadable", files.Dir("dir.txt"),
       {"TARGETS", "NAME", "STRING", "TEXT", "LENGTH", "FILE_NAME", "_TALVRIND_DOC_ID"}, -1, -1},
  };
  // A file that holds fewer bytes than its size says, as one that shrank
  // between the two looks.
  if (fs::exists("/sys/devices/system/cpu/online"))
    cases.push_back({"short", "/sys/devices/system/cpu/online",
                     {"TARGETS", "NAME", "STRING", "TEXT", "LENGTH", "FILE_NAME", "_TALVRIND_DOC_ID"}, -1, 0});
  for (const Case& k : cases) {
    a1->SetText(SLOT_PATH, k.path);
    EXPECT_EQ(TargetsOf(c), k.targets) << k.name;
    v.data = {1, 2};
    EXPECT_EQ(c.Convert(0, "DND", "STRING", &v), k.string_answer) << k.name;
    EXPECT_TRUE(v.data.empty()) << k.name << ": no value left behind";
    EXPECT_EQ(c.Convert(0, "DND", "FILE_NAME", &v), k.copy_answer) << k.name;
  }
}

TEST_F(DndViewsTest, CopiesStayInThePrivateDirectoryAndPlantedLinksAreLeftAlone) {
  TreeItem* a1 = Child(p, "a1.txt");
  SelectOnly(products(), a1);
  SelectionConverter& c = *coordinator->product_converter();
  const std::string name = "kv-dnd-" + std::to_string(::getpid()) + ".txt";
  // Someone else's link in the shared directory under the document's name.
  const std::string victim = files.Write("victim", "keep me");
  const std::string planted = sys_TempDir() + "/" + name;
  ::unlink(planted.c_str());
  ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
  // The document's name, not the file's, names the copy.
  a1->SetText(SLOT_PATH, files.Write("stored.1", "one"));
  a1->SetText(SLOT_DOCUMENT, name);
  DndValue v;
  ASSERT_EQ(c.Convert(0, "DND", "FILE_NAME", &v), 0);
  const std::string copy = Text(v);
  EXPECT_EQ(copy, sys_PrivateDir() + "/" + name);
  struct stat dir {};
  ASSERT_EQ(::stat(sys_PrivateDir().c_str(), &dir), 0);
  EXPECT_EQ(dir.st_mode & 0777, 0700u);
  // The same file again: the same copy, now with its new contents.
  files.Write("stored.1", "two");
  ASSERT_EQ(c.Convert(0, "DND", "FILE_NAME", &v), 0);
  EXPECT_EQ(Text(v), copy);
  EXPECT_EQ(ReadAll(copy), "two");
  // Another file of that name does not take the first one's copy.
  a1->SetText(SLOT_PATH, files.Write("other/" + name, "other"));
  ASSERT_EQ(c.Convert(0, "DND", "FILE_NAME", &v), 0);
  EXPECT_NE(Text(v), copy);
  EXPECT_EQ(ReadAll(Text(v)), "other");
  EXPECT_EQ(ReadAll(copy), "two");
  EXPECT_EQ(ReadAll(victim), "keep me");
  EXPECT_TRUE(fs::is_symlink(planted));
  const std::string second = Text(v);
  coordinator.reset();
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_FALSE(fs::exists(second));
  EXPECT_TRUE(fs::is_symlink(planted)) << "the converter deletes only its own copies";
  EXPECT_EQ(ReadAll(victim), "keep me");
  ::unlink(planted.c_str());
}

TEST_F(DndViewsTest, VersionsAndAliasesOfTheShownProductOfferTheirIdentities) {
  SelectOnly(products(), Top("q"));
  products().NotifySelection();
  ASSERT_EQ(versions().product(), "q");
  TreeItem* r1 = itemtree_FindKindByName(versions().root(), "r1", KIND_VERSION);
  ASSERT_NE(r1, nullptr);
  SelectionConverter& c = *coordinator->version_converter();
  SelectOnly(versions(), r1);
  EXPECT_EQ(TargetsOf(c), (Targets{"TARGETS", "NAME", "_TALVRIND_PRODUCT_VERSION"}));
  DndValue v;
  ASSERT_EQ(c.Convert(0, "DND", "_TALVRIND_PRODUCT_VERSION", &v), 0);
  EXPECT_EQ(Text(v), "(q;r1)");
  SelectOnly(versions(), r1->aliases());
  EXPECT_EQ(TargetsOf(c), (Targets{"TARGETS", "NAME", "_TALVRIND_VERSION_ALIAS"}));
  ASSERT_EQ(c.Convert(0, "DND", "_TALVRIND_VERSION_ALIAS", &v), 0);
  EXPECT_EQ(Text(v), "(q;stable)");
  // A document version of p's w: its file and its numbered identity.
  SelectOnly(products(), Child(p, "b2.txt"));
  products().NotifySelection();
  TreeItem* w = itemtree_FindKindByName(versions().root(), "w", KIND_VERSION);
  ASSERT_TRUE(w != nullptr && w->docvers() != nullptr);
  SelectOnly(versions(), w->docvers());
  EXPECT_EQ(TargetsOf(c), (Targets{"TARGETS", "NAME", "STRING", "TEXT", "LENGTH", "FILE_NAME", "_TALVRIND_DOC_ID"}));
  ASSERT_EQ(c.Convert(0, "DND", "_TALVRIND_DOC_ID", &v), 0);
  EXPECT_EQ(Text(v), "(p;w)b2.txt;" + w->docvers()->GetText(SLOT_NUMBER));
  ASSERT_EQ(c.Convert(0, "DND", "TEXT", &v), 0);
  EXPECT_EQ(Text(v), "b2.txt\n");
}

TEST_F(DndViewsTest, RequestorsChooseByPreferenceAndCheckWhatTheyGet) {
  ProductDropRequestor& pr = *coordinator->product_requestor();
  VersionDropRequestor& vr = *coordinator->version_requestor();
  EXPECT_EQ(pr.AcceptedTargets(), (Targets{"TARGETS", "_TALVRIND_DOC_ID", "FILE_NAME", "_TALVRIND_PRODUCT"}));
  EXPECT_EQ(vr.AcceptedTargets(), (Targets{"TARGETS", "_TALVRIND_DOC_ID", "FILE_NAME", "_TALVRIND_VERSION_ALIAS"}));
  struct Choice {
    Targets offered;
    int answer;
    std::string product, version;
  };
  for (const Choice& k : std::vector<Choice>{
           {{"STRING", "_TALVRIND_PRODUCT", "FILE_NAME", "_TALVRIND_DOC_ID"}, 0, "_TALVRIND_DOC_ID", "_TALVRIND_DOC_ID"},
           {{"_TALVRIND_PRODUCT", "FILE_NAME"}, 0, "FILE_NAME", "FILE_NAME"},
           {{"_TALVRIND_VERSION_ALIAS", "_TALVRIND_PRODUCT"}, 0, "_TALVRIND_PRODUCT", "_TALVRIND_VERSION_ALIAS"},
           {{"STRING", "TEXT", "_talvrind_doc_id"}, -1, "", ""},
       }) {
    Targets chosen;
    EXPECT_EQ(pr.ChooseTarget(k.offered, &chosen), k.product.empty() ? -1 : 0);
    EXPECT_EQ(chosen, k.product.empty() ? Targets{} : Targets{k.product});
    chosen.clear();
    EXPECT_EQ(vr.ChooseTarget(k.offered, &chosen), k.version.empty() ? -1 : 0);
    EXPECT_EQ(chosen, k.version.empty() ? Targets{} : Targets{k.version});
  }
  // Not "DND", no count, no bytes, a zero byte inside: refused whatever the
  // target, and nothing is told.
  const std::string file = files.Write("a b/new file.txt", "x");
  EXPECT_EQ(Receive(pr, products(), p, "FILE_NAME", file, "SELECTION"), -1);
  EXPECT_EQ(Receive(pr, products(), p, "FILE_NAME", file, "DND", 0), -1);
  EXPECT_EQ(Receive(pr, products(), p, "FILE_NAME", ""), -1);
  EXPECT_EQ(Receive(pr, products(), p, "FILE_NAME", std::string("/tmp/a\0b", 8)), -1);
  EXPECT_EQ(Receive(pr, products(), p, "STRING", "text"), -1);
  EXPECT_EQ(script->Count("DropFile"), 0);
}

TEST_F(DndViewsTest, DropsFromElsewhereReachTheScriptByTarget) {
  ProductDropRequestor& pr = *coordinator->product_requestor();
  const std::string file = files.Write("a b/new file.txt", "x");
  ASSERT_EQ(Receive(pr, products(), p, "FILE_NAME", file), 0);
  EXPECT_TRUE(script->Saw("DropFileOnProduct " + file + " new file.txt p;w")) << ::testing::PrintToString(script->events);
  EXPECT_EQ(Selected(products()), (Targets{"p;w"})) << "the target alone is selected";
  // A product database file never goes onto a product, by either name: the
  // drop is not taken, and once it has ended the foot line says why.
  for (const std::string& db : {files.Write("cil.cil", ""), files.Write("x/CIL.CIL", "")})
    EXPECT_EQ(Receive(pr, products(), p, "FILE_NAME", db), -1);
  EXPECT_EQ(script->Count("DropFileOnProduct"), 1);
  products().DropEnded();
  EXPECT_EQ(script->product_foot, "Drop not taken: p takes no product database file");
  // A document by its identity: its file, named by the identity.
  ASSERT_EQ(Receive(pr, products(), p, "_TALVRIND_DOC_ID", "(p;w)a1.txt"), 0);
  EXPECT_TRUE(script->Saw("DropFileOnProduct " + store_->StoreDir() + "wp/a1.txt a1.txt p;w"))
      << ::testing::PrintToString(script->events);
  EXPECT_EQ(Receive(pr, products(), p, "_TALVRIND_DOC_ID", "(p;w)nosuch.txt"), -1);
  EXPECT_EQ(Receive(pr, products(), p, "_TALVRIND_DOC_ID", "no identity"), -1);
  // A document of another database is the file its drag carried, under
  // the document's name.
  const pw::POINT at = Middle(products(), p);
  ASSERT_EQ(pr.ReceiveDocument(at.x, at.y, "(elsewhere;w)notes.txt", file), 0);
  EXPECT_TRUE(script->Saw("DropFileOnProduct " + file + " notes.txt p;w")) << ::testing::PrintToString(script->events);
  EXPECT_EQ(pr.ReceiveDocument(at.x, at.y, "(elsewhere;w)notes.txt", ""), -1) << "no file came with it";
  // So is one whose identity names a document here too when the file it
  // carried is another (the other database's document of that name); one
  // whose file is the same is this database's own document.
  ASSERT_EQ(pr.ReceiveDocument(at.x, at.y, "(p;w)a1.txt", file), 0);
  EXPECT_EQ(script->events.back(), "DropFileOnProduct " + file + " a1.txt p;w");
  const std::string same = files.Write("copy/a1.txt", "a1.txt\n");
  ASSERT_EQ(pr.ReceiveDocument(at.x, at.y, "(p;w)a1.txt", same), 0);
  EXPECT_EQ(script->events.back(), "DropFileOnProduct " + store_->StoreDir() + "wp/a1.txt a1.txt p;w");
  // A file on a document.
  ASSERT_EQ(Receive(pr, products(), Child(p, "c3.txt"), "FILE_NAME", file), 0);
  EXPECT_TRUE(script->Saw("DropFileOnDocument " + file + " new file.txt c3.txt"));
  // Another view's product onto p.
  ASSERT_EQ(Receive(pr, products(), p, "_TALVRIND_PRODUCT", "q,r1,/some root"), 0);
  EXPECT_TRUE(script->Saw("DropExternalProductOnProduct q,r1,/some root p;w"));
  // What the script made nothing of is not taken: a script that met an
  // error has shown it, so the foot line keeps its text; one that did
  // nothing gets a reason.
  script->product_foot = "the script's error";
  script->drop_outcome = DROP_FAILED;
  EXPECT_EQ(Receive(pr, products(), p, "FILE_NAME", file), -1);
  products().DropEnded();
  EXPECT_EQ(script->product_foot, "the script's error");
  script->drop_outcome = DROP_IGNORED;
  EXPECT_EQ(Receive(pr, products(), Child(p, "c3.txt"), "FILE_NAME", file), -1);
  products().DropEnded();
  EXPECT_EQ(script->product_foot, "Drop not taken: the start script made nothing of it");
  script->drop_outcome = DROP_MADE;
  // A target the script refuses takes nothing.
  script->refuse_drops = {"p;w"};
  const int drops = script->Count("Drop");
  EXPECT_EQ(Receive(pr, products(), p, "FILE_NAME", file), -1);
  EXPECT_EQ(script->Count("Drop"), drops);
}

// The script lays the tree out anew after each name of a list it takes:
// the names still go on the item at the drop point when the list came, and
// the foot line tallies them at the drop's end, each name not taken with
// its own reason (a script that failed: the error it was told); the log
// gets the tally and every such name.
TEST_F(DndViewsTest, AListOfNamesGoesOnTheItemAtTheDropPoint) {
  ProductDropRequestor& pr = *coordinator->product_requestor();
  std::vector<std::string> logged;
  coordinator->SetLog([&](std::string_view text) { logged.emplace_back(text); });
  struct Case {
    const char* what;
    std::vector<int> outcomes;  // what the script makes of each name
    std::string foot;
    std::vector<std::string> log;
  };
  const std::string ignored = "the start script made nothing of it";
  for (const Case& c :
       {Case{"all taken", {DROP_MADE, DROP_MADE, DROP_MADE}, "Drop: 3 of 3 names taken", {"Drop: 3 of 3 names taken"}},
        Case{"one not",
             {DROP_MADE, DROP_IGNORED, DROP_MADE},
             "Drop: 2 of 3 names taken; not taken: f1.txt (" + ignored + ")",
             {"Drop: 2 of 3 names taken", "Not taken: f1.txt (" + ignored + ")"}},
        Case{"each its own",
             {DROP_FAILED, DROP_IGNORED, DROP_FAILED},
             "Drop: 0 of 3 names taken; not taken: f0.txt (error 0), f1.txt (" + ignored + "), f2.txt (error 2)",
             {"Drop: 0 of 3 names taken", "Not taken: f0.txt (error 0)", "Not taken: f1.txt (" + ignored + ")",
              "Not taken: f2.txt (error 2)"}},
        // The foot line names five; the log has them all.
        Case{"more than five",
             std::vector<int>(7, DROP_FAILED),
             "Drop: 0 of 7 names taken; not taken: f0.txt (error 0), f1.txt (error 1), f2.txt (error 2), f3.txt (error "
             "3), f4.txt (error 4) and 2 more (in the log)",
             {"Drop: 0 of 7 names taken", "Not taken: f0.txt (error 0)", "Not taken: f1.txt (error 1)",
              "Not taken: f2.txt (error 2)", "Not taken: f3.txt (error 3)", "Not taken: f4.txt (error 4)",
              "Not taken: f5.txt (error 5)", "Not taken: f6.txt (error 6)"}}}) {
    logged.clear();
    products().scroll().y = 0;
    products().Rebuild();
    p = Top("p");
    const pw::POINT at = Middle(products(), p);
    ASSERT_EQ(products().ItemAt(at.x, at.y), p) << c.what;
    const std::size_t before = script->events.size();
    // Built anew (no item of before is left) and scrolled far away: the
    // point names nothing after the first name.
    script->on_drop_file = [&] {
      products().Rebuild();
      products().scroll().y += 5000;
    };
    pr.BeginList(at.x, at.y);
    std::size_t taken = 0;
    Targets expected;
    const int names = static_cast<int>(c.outcomes.size());
    for (int i = 0; i < names; ++i) {
      const std::string file = files.Write("f" + std::to_string(i) + ".txt", "x");
      expected.push_back("DropFileOnProduct " + file + " f" + std::to_string(i) + ".txt p;w");
      script->drop_outcome = c.outcomes[i];
      script->last_error = "error " + std::to_string(i);
      if (pr.Receive(1, at.x, at.y, "DND", "FILE_NAME", Bytes(file), file.size(), 8) == 0) ++taken;
    }
    pr.EndList(c.outcomes.size(), taken);
    products().DropEnded();
    Targets drops;
    for (std::size_t i = before; i < script->events.size(); ++i)
      if (script->events[i].rfind("DropFile", 0) == 0) drops.push_back(script->events[i]);
    EXPECT_EQ(drops, expected) << c.what;
    EXPECT_TRUE(script->events.back().rfind("ProductView.FootMessage", 0) == 0) << c.what;
    EXPECT_EQ(script->product_foot, c.foot) << c.what;
    EXPECT_EQ(logged, c.log) << c.what;
  }
  script->on_drop_file = nullptr;
  script->drop_outcome = DROP_MADE;
  script->last_error.clear();
  coordinator->SetLog(nullptr);
}

// Names the source sent in a form that names no file here come with the
// list: each is named, with why, where the names not taken are, and alone
// it is what the foot line says. A drop whose data never came says why in
// the foot line and the log.
TEST_F(DndViewsTest, NamesLeftOutOfAListAndDataThatNeverCameAreNamedWithWhy) {
  ProductDropRequestor& pr = *coordinator->product_requestor();
  std::vector<std::string> logged;
  coordinator->SetLog([&](std::string_view text) { logged.emplace_back(text); });
  products().scroll().y = 0;
  products().Rebuild();
  p = Top("p");
  const pw::POINT at = Middle(products(), p);
  const std::string file = files.Write("kept.txt", "x");
  pr.BeginList(at.x, at.y);
  pr.LeftOut("http://h/x", "not a file's address");
  pr.LeftOut("file://o/y", "a file of another machine");
  const std::size_t taken = pr.Receive(1, at.x, at.y, "DND", "FILE_NAME", Bytes(file), file.size(), 8) == 0 ? 1 : 0;
  pr.EndList(3, taken);
  products().DropEnded();
  EXPECT_EQ(script->product_foot,
            "Drop: 1 of 3 names taken; not taken: http://h/x (not a file's address), file://o/y (a file of another "
            "machine)");
  EXPECT_EQ(logged, (std::vector<std::string>{"Drop: 1 of 3 names taken", "Not taken: http://h/x (not a file's address)",
                                               "Not taken: file://o/y (a file of another machine)"}));
  logged.clear();
  pr.BeginList(at.x, at.y);
  pr.LeftOut("http://h/x", "not a file's address");
  pr.EndList(1, 0);
  products().DropEnded();
  EXPECT_EQ(script->product_foot, "Drop not taken: http://h/x (not a file's address)");
  EXPECT_EQ(logged, std::vector<std::string>{"Drop not taken: http://h/x (not a file's address)"});
  logged.clear();
  pr.ShowRefusal("Drop not taken: the source sent no data within 10 s");
  products().DropEnded();
  EXPECT_EQ(script->product_foot, "Drop not taken: the source sent no data within 10 s");
  EXPECT_EQ(logged, std::vector<std::string>{"Drop not taken: the source sent no data within 10 s"});
  coordinator->SetLog(nullptr);
}

TEST_F(DndViewsTest, AnAliasGoesOnOtherVersionsOnlyAndDataBecomesATemporaryFile) {
  SelectOnly(products(), Top("q"));
  products().NotifySelection();
  TreeItem* r1 = itemtree_FindKindByName(versions().root(), "r1", KIND_VERSION);
  TreeItem* a = itemtree_FindKindByName(versions().root(), "a", KIND_VERSION);
  ASSERT_TRUE(r1 != nullptr && a != nullptr);
  VersionDropRequestor& vr = *coordinator->version_requestor();
  EXPECT_EQ(Receive(vr, versions(), r1, "_TALVRIND_VERSION_ALIAS", "(q;stable)"), -1);
  EXPECT_EQ(script->Count("DropAliasOnVersion"), 0) << "an alias on its own version does nothing";
  EXPECT_EQ(Receive(vr, versions(), a, "_TALVRIND_VERSION_ALIAS", "(q;stable)"), 0);
  EXPECT_TRUE(script->Saw("DropAliasOnVersion (q;stable) a")) << ::testing::PrintToString(script->events);
  EXPECT_EQ(Receive(vr, versions(), r1->aliases(), "_TALVRIND_VERSION_ALIAS", "(q;stable)"), -1) << "not a version";
  // Data of another program: kept in a temporary file the session removes.
  FileCollector session;
  FileCollectorScope installed(&session);
  const std::string data = "dropped text";
  ASSERT_EQ(coordinator->DropDataInProductView(data.data(), data.size(), "", p), 0);
  ASSERT_EQ(script->Count("DropFileOnProduct"), 1);
  const std::string told = script->events.back();
  std::istringstream words(told);
  std::string what, temp, label;
  words >> what >> temp >> label;
  EXPECT_EQ(ReadAll(temp), data);
  EXPECT_EQ(label, "(p)dnd1.") << "a new document name of p made from dnd";
  EXPECT_EQ(session.size(), 1u);
  session.DeleteAll();
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_EQ(coordinator->DropDataInProductView(data.data(), data.size(), "x", nullptr), -1);
}

TEST_F(DndViewsTest, FeedbackSelectsAcceptingTargetsScrollsAndGivesTheSelectionBack) {
  TreeItem* a1 = Child(p, "a1.txt");
  SelectOnly(products(), a1);
  ProductDropRequestor& pr = *coordinator->product_requestor();
  script->refuse_drops = {"c;"};
  const pw::POINT at_p = Middle(products(), p);
  const pw::POINT at_c = Middle(products(), Top("c"));
  pr.DragPhase(1, at_p.x, at_p.y, pw::MK_LBUTTON);
  EXPECT_EQ(Selected(products()), (Targets{"p;w", "a1.txt"}));
  EXPECT_EQ(coordinator->IsNotHeld(), 0) << "no refresh under a drag";
  EXPECT_EQ(pr.AcceptsDropAt(at_p.x, at_p.y), 1);
  pr.DragPhase(3, at_c.x, at_c.y, pw::MK_LBUTTON);
  EXPECT_EQ(Selected(products()), (Targets{"a1.txt"})) << "the refused target stays unselected";
  EXPECT_EQ(pr.AcceptsDropAt(at_c.x, at_c.y), 0);
  pr.DragPhase(2, 0, 0, 0);
  EXPECT_EQ(Selected(products()), (Targets{"a1.txt"}));
  EXPECT_EQ(coordinator->IsNotHeld(), 1);
  // Near the top edge of a view scrolled down, it scrolls up one unit (or
  // what is left).
  products().scroll().y = 40.0f;
  pr.DragPhase(1, 200, 5, pw::MK_LBUTTON);
  EXPECT_EQ(scroll_Round(products().scroll().y), 40 - products().step_y());
  pr.DragPhase(3, 200, 6, pw::MK_LBUTTON);
  EXPECT_EQ(scroll_Round(products().scroll().y), 0);
  pr.DragPhase(2, 0, 0, 0);
  // A drop that was not taken gives the selection back too.
  products().scroll().y = 0.0f;
  pr.DragPhase(1, at_c.x, at_c.y, pw::MK_LBUTTON);
  pr.DropDone();
  EXPECT_EQ(Selected(products()), (Targets{"a1.txt"}));
  EXPECT_EQ(script->Count("ProductDragEnded"), 1);
}

// A drop on a product makes something in its work version: a product shown
// without one refuses a drag at once, not only the drop at its end.
TEST_F(DndViewsTest, ADragOverAProductWithoutAWorkVersionIsRefusedWhileItPasses) {
  ProductDropRequestor& pr = *coordinator->product_requestor();
  TreeItem* bound = Child(p, "q;r1");
  ASSERT_NE(bound, nullptr) << "q r1 is bound into p";
  const pw::POINT at_q = Middle(products(), bound);
  const pw::POINT at_p = Middle(products(), p);
  pr.DragPhase(1, at_q.x, at_q.y, pw::MK_LBUTTON);
  EXPECT_EQ(pr.AcceptsDropAt(at_q.x, at_q.y), 0);
  EXPECT_EQ(Selected(products()), (Targets{})) << "the refused product is not shown as a target";
  pr.DragPhase(3, at_p.x, at_p.y, pw::MK_LBUTTON);
  EXPECT_EQ(pr.AcceptsDropAt(at_p.x, at_p.y), 1);
  pr.DragPhase(3, at_q.x, at_q.y, pw::MK_LBUTTON);
  EXPECT_EQ(pr.AcceptsDropAt(at_q.x, at_q.y), 0);
  pr.DragPhase(2, 0, 0, 0);
  // A drop that comes all the same is refused, and the footer says why.
  const std::string file = files.Write("late.txt", "x");
  EXPECT_EQ(Receive(pr, products(), bound, "FILE_NAME", file), -1);
  products().DropEnded();
  EXPECT_EQ(script->product_foot, "Drop not taken: q is not in a work version");
  EXPECT_EQ(script->Count("DropFileOnProduct"), 0);
}

// A drop that comes all the same on a product refused as the drag passed
// (no work version there): the footer and the log give that reason, and
// the selection is the one from before the drag, as after a drag that
// passed without a drop.
TEST_F(DndViewsTest, ADropOnAProductRefusedAsItPassedLeavesTheSelection) {
  ProductDropRequestor& pr = *coordinator->product_requestor();
  std::vector<std::string> logged;
  coordinator->SetLog([&](std::string_view text) { logged.emplace_back(text); });
  SelectOnly(products(), Child(p, "a1.txt"));
  TreeItem* bound = Child(p, "q;r1");
  ASSERT_NE(bound, nullptr);
  const pw::POINT at_q = Middle(products(), bound);
  const std::string file = files.Write("late.txt", "x");
  pr.DragPhase(1, at_q.x, at_q.y, pw::MK_LBUTTON);
  ASSERT_EQ(pr.AcceptsDropAt(at_q.x, at_q.y), 0);
  pr.BeginList(at_q.x, at_q.y);
  EXPECT_EQ(pr.Receive(1, at_q.x, at_q.y, "DND", "FILE_NAME", Bytes(file), file.size(), 8), -1);
  pr.EndList(1, 0);
  products().DropEnded();
  EXPECT_EQ(script->product_foot, "Drop not taken: q is not in a work version");
  EXPECT_EQ(logged, (Targets{"Drop not taken: q is not in a work version"}));
  EXPECT_EQ(Selected(products()), (Targets{"a1.txt"}));
  EXPECT_EQ(script->Count("DropFileOnProduct"), 0);
  coordinator->SetLog(nullptr);
}

// A source may drop where the drag was refused as it passed: nothing is
// taken, and the foot line and the log say why, for each name of a list.
TEST_F(DndViewsTest, ADropWhereTheDragWasRefusedSaysWhy) {
  ProductDropRequestor& pr = *coordinator->product_requestor();
  std::vector<std::string> logged;
  coordinator->SetLog([&](std::string_view text) { logged.emplace_back(text); });
  script->refuse_drops = {"c;"};
  TreeItem* c = Top("c");
  const pw::POINT at_c = Middle(products(), c);
  const pw::POINT nowhere{at_c.x, at_c.y + 5000};
  ASSERT_EQ(products().ItemAt(nowhere.x, nowhere.y), nullptr);
  const std::string file = files.Write("late.txt", "x");
  for (const auto& [at, why] : {std::pair{at_c, std::string("Drop not taken: c does not take this drop")},
                                std::pair{nowhere, std::string("Drop not taken: no item there takes it")}}) {
    logged.clear();
    pr.DragPhase(1, at.x, at.y, pw::MK_LBUTTON);
    EXPECT_EQ(pr.AcceptsDropAt(at.x, at.y), 0);
    EXPECT_EQ(pr.Receive(1, at.x, at.y, "DND", "FILE_NAME", Bytes(file), file.size(), 8), -1);
    products().DropEnded();
    EXPECT_EQ(script->product_foot, why);
    EXPECT_EQ(logged, (Targets{why}));
  }
  logged.clear();
  pr.DragPhase(1, at_c.x, at_c.y, pw::MK_LBUTTON);
  pr.BeginList(at_c.x, at_c.y);
  for (const char* name : {"f0.txt", "f1.txt"}) {
    const std::string each = files.Write(name, "x");
    EXPECT_EQ(pr.Receive(1, at_c.x, at_c.y, "DND", "FILE_NAME", Bytes(each), each.size(), 8), -1);
  }
  pr.EndList(2, 0);
  products().DropEnded();
  EXPECT_EQ(script->product_foot, "Drop: 0 of 2 names taken; not taken: f0.txt (c does not take this drop), f1.txt (c "
                                  "does not take this drop)");
  EXPECT_EQ(logged, (Targets{"Drop: 0 of 2 names taken", "Not taken: f0.txt (c does not take this drop)",
                             "Not taken: f1.txt (c does not take this drop)"}));
  EXPECT_EQ(script->Count("DropFileOnProduct"), 0);
  coordinator->SetLog(nullptr);
}

}  // namespace
