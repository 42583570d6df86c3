// Comparisons, merge states and queries of the object model in console
// scripts, over stores made by the engine's commands.
#include <filesystem>
#include <string>
#include <vector>

#include "programs/kivrasto/tests/script_program_test.h"

namespace consoletest {
namespace {

class VersionScripts : public ScriptProgramTest {
 protected:
  // The store of product p, its work directory holding the files the
  // script releases (a release copies them into the store).
  std::string Store(const std::string& store, const std::string& work, const std::vector<std::string>& files) {
    const std::string dir = tree_.Dir(store);
    std::filesystem::create_directories(dir + "/" + work);
    for (const std::string& file : files) tree_.Write(store + "/" + work + "/" + file, "text of " + file + "\r\n");
    return dir;
  }
  // What update product says of a work directory that held the files
  // before the work version was made there.
  static std::string Taken(const std::string& dir, const std::string& product, const std::string& files) {
    return "update product: " + dir + "/w" + product + "/: taken for work version (" + product +
           ";w) with what it holds: " + files + "\n";
  }
  // Runs the data script; its standard error and output must be these.
  void Expect(const std::string& script, const std::string& err, const std::string& out) {
    RunResult result = RunScriptFile(DataFile(script));
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(result.exit_code, 0);
  }
};

TEST_F(VersionScripts, MergeStateListsAndResolvesConflicts) {
  const std::string store = Store("store", "wp", {"a.txt", "b.txt", "x.oaf"});
  env_.Set("STORE", store);
  Expect("version_merge.svx", Taken(store, "p", "a.txt, b.txt, x.oaf"),
            "conflicts: a.txt x.oaf\n"
            "resolved:\n"
            "resolve ok 1, merge ok 0\n"
            "resolved a.txt\n"
            "2\n"
            "1\n"
            "resolved: a.txt\n"
            "conflicts: x.oaf\n"
            "nothing.txt not in the target\n"
            "resolved x.oaf\n"
            "*\n"
            "conflicts:\n"
            "merge ok 1\n"
            "unresolved a.txt\n"
            "0\n"
            "conflicts: a.txt\n"
            "resolved a.txt\n"
            "merge ok with w after r2 0\n");
}

TEST_F(VersionScripts, ListingsComputeOncePerArgument) {
  const std::string store = Store("store", "wp", {"a.txt", "b.txt"});
  env_.Set("STORE", store);
  env_.Set("DIR", tree_.Dir("dir"));
  tree_.Write("dir/one.txt", "1\n");
  env_.Set("OTHER", tree_.Dir("other"));
  tree_.Write("other/three.txt", "3\n");
  // The one failed comparison, against a version not made yet, reports.
  Expect("version_listings.svx", Taken(store, "p", "a.txt, b.txt") + ": unknown version: (p;br)\n",
            "in dir: one.txt\n"
            "in dir again: one.txt\n"
            "in other: three.txt\n"
            "in dir recomputed: one.txt two.txt\n"
            "new: c.txt n.oaf\n"
            "new without attribute files: c.txt\n"
            "unique: c.txt n.oaf\n"
            "difference: a.txt\n"
            "difference without equal:\n"
            "no br yet\n"
            "difference to br: a.txt b.txt\n");
}

TEST_F(VersionScripts, QueriesFindDocumentVersions) {
  env_.Set("STORE", tree_.Dir("store"));
  std::string taken;
  for (const std::string product : {"p", "q"})
    taken += Taken(Store("store/" + product, "w" + product, {"a.txt", "b.txt"}), product, "a.txt, b.txt");
  Expect("version_query.svx", taken,
            "all: (p;r1)a.txt;1 (p;r1)b.txt;1 (p;w)a.txt;1 (p;w)b.txt;1 (q;r1)a.txt;1 (q;r1)b.txt;1 "
            "(q;w)a.txt;1 (q;w)b.txt;1\n"
            "three: (p;w)a.txt;1 (p;w)b.txt;1\n"
            "alias: (p;r1)a.txt;1 (p;r1)b.txt;1\n"
            "red products: (p;w)a.txt;1 (p;w)b.txt;1\n"
            "blue versions:\n");
}

}  // namespace
}  // namespace consoletest
