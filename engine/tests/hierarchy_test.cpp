// The product hierarchy and version binding run in this process (so the
// sanitizers see them): assign and unassign, overrides and introductions,
// root paths and named paths, binds, child versions and aliases.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/tests/life_fixture.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Products with a work version "w" that the product base names as their
// current version (create product leaves it empty).
void MakeProducts(LifeStore& store, const std::vector<std::string>& products) {
  for (const std::string& p : products) {
    ASSERT_EQ(store.RunHere("create product " + p + " " + store.Root()), 0) << p;
    ASSERT_EQ(store.RunHere("update product " + p), 0) << p;
    ASSERT_EQ(store.RunHere("set version " + p + " w"), 0) << p;
  }
}

// An entry line as the store writes it: kind, name, the store's root,
// version, flag.
std::string Entry(LifeStore& store, char kind, const std::string& name, const std::string& version,
                  const std::string& flag = "") {
  return std::string(1, kind) + name + " " + store.Root() + " " + version + " " + flag;
}

// Every file of the store by path, to show that a refused command changed
// no byte.
std::map<std::string, std::string> Snapshot(const LifeStore& store) {
  std::map<std::string, std::string> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(store.Root())) {
    if (item.is_regular_file()) files[item.path().string()] = LifeStore::ReadFile(item.path().string());
  }
  return files;
}

struct Refusal {
  std::string line;
  std::string message;
};

// Each line fails with its message and leaves every file as it was.
void ExpectRefusals(LifeStore& store, const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    const auto before = Snapshot(store);
    std::string output;
    EXPECT_EQ(store.RunHere(c.line, &output), -1) << c.line;
    EXPECT_TRUE(Has(output, c.message)) << c.line << "\n" << output;
    EXPECT_EQ(Snapshot(store), before) << c.line;
  }
}

TEST(Hierarchy, AssignMovesTheEntryAndUnassignMovesItBack) {
  LifeStore store;
  MakeProducts(store, {"a", "b", "c"});
  const std::string flat = LifeStore::Text(
      {Entry(store, '%', "a", "w"), Entry(store, '%', "b", "w"), Entry(store, '%', "c", "w")});
  ASSERT_EQ(LifeStore::ReadFile(store.BaseFile()), flat);

  std::string output;
  ASSERT_EQ(store.RunHere("assign product b a", &output), 0) << output;
  // b lives in a's work version now; a has a sub-product, so its own entry
  // is a product reference, which sorts after the '%' entries.
  EXPECT_EQ(LifeStore::ReadFile(store.BaseFile()),
            LifeStore::Text({Entry(store, '%', "c", "w"), Entry(store, '`', "a", "w")}));
  EXPECT_EQ(LifeStore::ReadFile(store.WorkFile("a", "w")),
            LifeStore::Text({Entry(store, '%', "b", "w")}));

  ExpectRefusals(store, {
      {"assign product a b", "assign product: would produce circular reference"},
      {"assign product x a", "assign product: no such product in base: x"},
      {"unassign product c", "unassign product: product already exists in cilbase: c"},
      {"unassign product x", "unassign product: unknown product: x"},
  });
  ASSERT_EQ(store.RunHere("unassign product b", &output), 0) << output;
  EXPECT_EQ(LifeStore::ReadFile(store.BaseFile()), flat);
  EXPECT_EQ(LifeStore::ReadFile(store.WorkFile("a", "w")), LifeStore::Text({}));
}

TEST(Hierarchy, OverridesAndIntroductions) {
  LifeStore store;
  MakeProducts(store, {"a", "b", "c"});
  ASSERT_EQ(store.RunHere("assign product b a"), 0);
  std::string output;
  ASSERT_EQ(store.RunHere("override product b", &output), 0) << output;
  const std::string overridden = LifeStore::Text(
      {Entry(store, '%', "b", "w", "#"), Entry(store, '%', "c", "w"), Entry(store, '`', "a", "w")});
  EXPECT_EQ(LifeStore::ReadFile(store.BaseFile()), overridden);

  ExpectRefusals(store, {
      {"override product a", "override product: product already exists in cilbase: a"},
      {"override product b", "override product: product already exists in cilbase: b"},
      {"override product x", "override product: unknown product: x"},
      {"unoverride product c", "unoverride product: is not overridden: c"},
      {"unintroduce product b", "unintroduce product: is overridden: b"},
      {"unintroduce product x", "unintroduce product: no such product in base: x"},
      {"assign product b c", "assign product: source product is overridden: b"},
      {"introduce product a " + store.Root(), "product already introduced: a"},
      {"introduce product ../x " + store.Root(), "introduce product: illegal product name: ../x"},
      {"introduce product x/y " + store.Root(), "introduce product: illegal product name: x/y"},
      {"introduce product nothere " + store.Root(), "introduce product: error in product: nothere"},
  });

  ASSERT_EQ(store.RunHere("unoverride product b", &output), 0) << output;
  EXPECT_EQ(LifeStore::ReadFile(store.BaseFile()),
            LifeStore::Text({Entry(store, '%', "c", "w"), Entry(store, '`', "a", "w")}));
  // A product taken out of the base keeps its store and comes back by
  // introduce product, with no current version named.
  ASSERT_EQ(store.RunHere("unintroduce product c", &output), 0) << output;
  EXPECT_EQ(LifeStore::ReadFile(store.BaseFile()), LifeStore::Text({Entry(store, '`', "a", "w")}));
  EXPECT_TRUE(LifeStore::Exists(store.ProductFile("c")));
  ASSERT_EQ(store.RunHere("introduce product c " + store.Root(), &output), 0) << output;
  EXPECT_EQ(LifeStore::ReadFile(store.BaseFile()),
            LifeStore::Text({Entry(store, '%', "c", ""), Entry(store, '`', "a", "w")}));
  // Dots and dashes still pass in a product name that is introduced.
  std::filesystem::create_directories(store.Root() + "other/rc.d-1");
  LifeStore::WriteFile(store.Root() + "other/rc.d-1/cil.cil", LifeStore::Text({}));
  EXPECT_EQ(store.RunHere("introduce product c.d-1 " + store.Root() + "other", &output), 0) << output;
}

TEST(Hierarchy, RootPathEverywhereTheProductIsListed) {
  LifeStore store;
  MakeProducts(store, {"a", "b"});
  ASSERT_EQ(store.RunHere("assign product b a"), 0);
  // a's released version r1 lists b;r1, and the work version on top of it
  // too: b's location changes in the main file and in the work file.
  ASSERT_EQ(store.RunHere("release product b w r1"), 0);
  ASSERT_EQ(store.RunHere("set version b r1"), 0);
  ASSERT_EQ(store.RunHere("release product a w r1"), 0);
  ASSERT_EQ(store.RunHere("update product a"), 0);
  const std::string moved = store.Root() + "moved";
  std::filesystem::create_directories(moved);
  // The stores are moved first: a place that does not hold the product is
  // refused.
  for (const char* product : {"a", "b"}) {
    std::filesystem::copy(store.ProductDir(product), moved + "/r" + product,
                          std::filesystem::copy_options::recursive);
  }
  std::string output;
  ASSERT_EQ(store.RunHere("set rootpath b " + moved, &output), 0) << output;
  const std::string entry = "%b " + moved + " r1 ";
  EXPECT_TRUE(Has(LifeStore::ReadFile(store.WorkFile("a", "w")), entry + "\r\n"));
  EXPECT_TRUE(Has(LifeStore::ReadFile(store.ProductFile("a")), "+w--r1\r\n" + entry + "\r\n"));
  EXPECT_FALSE(Has(LifeStore::ReadFile(store.ProductFile("a")) +
                       LifeStore::ReadFile(store.WorkFile("a", "w")),
                   "%b " + store.Root() + " "));
  // A top-level product changes in the product base.
  ASSERT_EQ(store.RunHere("set rootpath a " + moved, &output), 0) << output;
  EXPECT_TRUE(Has(LifeStore::ReadFile(store.BaseFile()), "`a " + moved + " w \r\n"));
  ExpectRefusals(store, {{"set rootpath a nodir", "set rootpath: illegal directory name: nodir"}});
}

TEST(Hierarchy, NamedPathsOfTheProductBase) {
  LifeStore store;
  MakeProducts(store, {"a"});
  const std::string base_entry = Entry(store, '%', "a", "w");
  struct Step {
    std::string line;
    std::string value;  // the '/' line afterwards, "" for none
  } steps[] = {
      {"set path docs /x/y", "/docs /x/y"},
      {"set path docs z", "/docs /x/y/z"},
      {"set path docs ..", "/docs /x/y"},
      {"set path DOCS /", ""},
  };
  for (const Step& step : steps) {
    std::string output;
    ASSERT_EQ(store.RunHere(step.line, &output), 0) << step.line << "\n" << output;
    std::vector<std::string> lines;
    if (!step.value.empty()) lines.push_back(step.value);
    lines.push_back(base_entry);
    EXPECT_EQ(LifeStore::ReadFile(store.BaseFile()), LifeStore::Text(lines)) << step.line;
  }
  // Removing a path that is not set writes nothing at all.
  const auto before = Snapshot(store);
  EXPECT_EQ(store.RunHere("set path n /"), 0);
  EXPECT_EQ(Snapshot(store), before);
}

// Paths as users type them, which earlier builds wrote as they were: each
// is set, read back by every command, released over and removed again.
TEST(Hierarchy, NamedPathsHoldAnyTextButControlCharacters) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  const std::string base = LifeStore::ReadFile(store.BaseFile());
  const std::string paths[] = {"~/docs",   "/home/jos\xc3\xa9/docs", "/opt/c++/doc", "/srv/docs (old)",
                               "/srv/50%/docs", "/srv/a,b", "C:\\PROGRA~1\\docs", "/srv/docs@2"};
  int release = 0;
  for (const std::string& path : paths) {
    for (const std::string& name : {std::string("docs"), std::string("my+p")}) {
      const CommandRun set = store.Run({"set", "path", name, path});
      ASSERT_EQ(set.exit_code, 0) << name << " " << path << "\n" << set.output;
      const CommandRun show = store.Run({"show", "all"});
      EXPECT_EQ(show.exit_code, 0) << path << "\n" << show.output;
      store.WriteWorking("p", "a.txt", path + "\r\n");
      const std::string version = "r" + std::to_string(++release);
      const CommandRun released = store.Run({"release", "product", "p", "w", version});
      EXPECT_EQ(released.exit_code, 0) << path << "\n" << released.output;
      ASSERT_EQ(store.RunHere("update product p"), 0) << path;
      ASSERT_EQ(store.RunHere("update document (p;w)a.txt"), 0) << path;
      ASSERT_EQ(store.Run({"set", "path", name, "/"}).exit_code, 0) << path;
      EXPECT_EQ(LifeStore::ReadFile(store.BaseFile()), base) << path;
    }
  }
  // A control character is no part of a path: the refusal names the list,
  // the field and the character, and nothing is written.
  const CommandRun refused = store.Run({"set", "path", "docs", "/a\x01" "b"});
  EXPECT_NE(refused.exit_code, 0);
  EXPECT_TRUE(Has(refused.output, store.BaseFile())) << refused.output;
  EXPECT_TRUE(Has(refused.output, "0x01")) << refused.output;
  EXPECT_EQ(LifeStore::ReadFile(store.BaseFile()), base);
}

TEST(Hierarchy, BindUnbindAndChildVersions) {
  LifeStore store;
  MakeProducts(store, {"a", "c", "d", "e"});
  ASSERT_EQ(store.RunHere("release product c w r1"), 0);
  std::string output;
  // A child version with documents only is a '%' entry; the parent now has
  // a child, so its own entry in the product base becomes a reference.
  ASSERT_EQ(store.RunHere("bind version d w c r1", &output), 0) << output;
  EXPECT_EQ(LifeStore::ReadFile(store.WorkFile("d", "w")),
            LifeStore::Text({Entry(store, '%', "c", "r1")}));
  EXPECT_TRUE(Has(LifeStore::ReadFile(store.BaseFile()), Entry(store, '`', "d", "w")));
  // d;w holds a child product: binding it writes a product reference.
  ASSERT_EQ(store.RunHere("bind version a w d w", &output), 0) << output;
  EXPECT_EQ(LifeStore::ReadFile(store.WorkFile("a", "w")),
            LifeStore::Text({Entry(store, '`', "d", "w")}));
  EXPECT_EQ(LifeStore::ReadFile(store.BaseFile()),
            LifeStore::Text({Entry(store, '%', "c", "w"), Entry(store, '%', "e", "w"),
                             Entry(store, '`', "a", "w"), Entry(store, '`', "d", "w")}));

  EXPECT_EQ(store.RunHere("show childversion a w d", &output), 0);
  EXPECT_EQ(output, "w\n");
  EXPECT_EQ(store.RunHere("show childversion a w c", &output), -1);
  EXPECT_EQ(output, "show childversion: unknown product: c: not bound into (a;w)\n");

  // d lies below a: binding a into d would put a below itself.
  const auto before = Snapshot(store);
  EXPECT_EQ(store.RunHere("bind version d w a w", &output), -1);
  EXPECT_EQ(output,
            "Bind of (a;w) into (d;w)\n"
            "  will lead to circular reference of product(s):\n"
            "    a\n"
            "    d\n");
  EXPECT_EQ(Snapshot(store), before);
  ExpectRefusals(store, {
      {"bind version c r1 e w", "bind version: version is not a work version: (c;r1)"},
      {"bind version a w d w", "bind version: product exists: d"},
      {"bind version a nothere c r1", "bind version: unknown version: (a;nothere)"},
      {"unbind product a w c", "unbind product: unknown product: c: not bound into (a;w)"},
      {"set childversion a w c r1", "set childversion: unknown product: c: not bound into (a;w)"},
      {"set childversion a w d nothere", "set childversion: unknown version: (d;nothere)"},
      {"set version c nothere", "set version: unknown version: (c;nothere)"},
      {"show childversion a nothere d", "show childversion: unknown version: (a;nothere)"},
  });

  // The entry stays a '%' entry when the child version has no children.
  ASSERT_EQ(store.RunHere("unbind product d w c", &output), 0) << output;
  ASSERT_EQ(store.RunHere("set childversion a w d w", &output), 0) << output;
  EXPECT_EQ(LifeStore::ReadFile(store.WorkFile("a", "w")),
            LifeStore::Text({Entry(store, '%', "d", "w")}));
  EXPECT_EQ(store.RunHere("show childversion a w D", &output), 0);
  EXPECT_EQ(output, "w\n");
  // The last child gone, the referrers of a;w list a by a '%' entry again.
  ASSERT_EQ(store.RunHere("unbind product a w d", &output), 0) << output;
  EXPECT_EQ(LifeStore::ReadFile(store.WorkFile("a", "w")), LifeStore::Text({}));
  EXPECT_EQ(LifeStore::ReadFile(store.BaseFile()),
            LifeStore::Text({Entry(store, '%', "a", "w"), Entry(store, '%', "c", "w"),
                             Entry(store, '%', "d", "w"), Entry(store, '%', "e", "w")}));
}

TEST(Hierarchy, AliasesAndVersionLocks) {
  LifeStore store;
  MakeProducts(store, {"p"});
  ASSERT_EQ(store.RunHere("release product p w r1"), 0);
  ASSERT_EQ(store.RunHere("update product p"), 0);
  std::string output;
  ASSERT_EQ(store.RunHere("alias good p r1", &output), 0) << output;
  ASSERT_EQ(store.RunHere("alias Next p w", &output), 0) << output;
  const std::string main = LifeStore::ReadFile(store.ProductFile("p"));
  EXPECT_TRUE(Has(main, "+w-r1--Next\r\n+w--r1-good\r\n")) << main;
  ExpectRefusals(store, {
      {"alias good p r1", "alias: alias exists: good"},
      {"alias GOOD p w", "alias: alias exists: GOOD"},
      {"alias R1 p w", "alias: alias exists: R1"},
      {"alias x/y p w", "alias: illegal alias name: x/y"},
      {"alias a p nothere", "alias: unknown version: (p;nothere)"},
      {"unalias r1 p", "unalias: not an alias: r1"},
      {"unalias W p", "unalias: not an alias: W"},
      {"unalias other p", "unalias: unknown version: (p;other)"},
      {"lock version p r1", "lock version: version is not a work version: (p;r1)"},
      {"lock version p good", "lock version: version is not a work version: (p;r1)"},
      {"unlock version p w", "unlock version: version is not locked: w"},
  });
  // An alias goes whatever case it is given in.
  ASSERT_EQ(store.RunHere("unalias GOOD p", &output), 0) << output;
  ASSERT_EQ(store.RunHere("unalias next p", &output), 0) << output;
  EXPECT_TRUE(Has(LifeStore::ReadFile(store.ProductFile("p")), "+w-r1-\r\n+w--r1\r\n"));

  ASSERT_EQ(store.RunHere("lock version p w", &output), 0) << output;
  EXPECT_TRUE(LifeStore::Exists(store.WorkDir("p", "w") + "cillock.ci_"));
  ASSERT_EQ(store.RunHere("unlock version p w", &output), 0) << output;
  EXPECT_FALSE(LifeStore::Exists(store.WorkDir("p", "w") + "cillock.ci_"));
}

}  // namespace
