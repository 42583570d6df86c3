// KVVersion and KVProduct on hand-written stores: what a server address
// changes, the preference order of the global attribute document, the
// access-right calls, and listings built from a failing command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/db/tests/db_fixture.h"
#include "objects/model/command_routing.h"
#include "objects/model/kv_handles.h"
#include "objects/model/kv_document.h"
#include "objects/model/kv_product.h"
#include "objects/model/kv_version.h"

namespace {

// Clears the process-wide server address again, whatever the test did.
class ServerAddress {
 public:
  // The empty address set by the destructor means that no server is in use, which the other tests
  // of this file rely on.
  explicit ServerAddress(std::string_view address) { SetCommandServerAddress(address); }
  ~ServerAddress() { SetCommandServerAddress(""); }
};

TEST(VersionProductTest, UnderAServerLocksAreTheServersAndEveryoneOwns) {
  dbtest::DbTree db;
  db.Base({"%p {root} "});
  db.Product("p", {"+w-"});
  db.Work("p", "w", {});
  // Nothing listens on the discard port: a line sent there would fail.
  ServerAddress server("127.0.0.1:9");
  // Starts at 1 so that the 0 expected below has to be written by the call.
  int flag = 1;
  KVVersionBinding version("p", "w", nullptr);
  version.Version()->Lock(flag);
  EXPECT_EQ(flag, 0);
  // The product does not exist, so a lock command would fail for it; the cleared flag shows that
  // none ran.
  KVVersionBinding unknown("nosuch", "w", nullptr);
  flag = 1;
  unknown.Version()->Lock(flag);
  EXPECT_EQ(flag, 0) << "no command may run for Lock under a server";
  flag = 1;
  version.Version()->UnLock(flag);
  EXPECT_EQ(flag, 0);
  // A new binding, so that the answer cannot come from state kept by the one locked and unlocked
  // above.
  KVVersionBinding fresh("p", "w", nullptr);
  std::string user;
  EXPECT_EQ(fresh.Version()->IsLocked(user, flag), 0);
  EXPECT_EQ(flag, 0);

  KVProductBinding product("p", nullptr);
  flag = 1;
  EXPECT_EQ(product.Product()->IsOwner(flag), 1);
  EXPECT_EQ(flag, 0);
  KVProductBinding missing("nosuch", nullptr);
  // Even a missing product counts as owned under a server, while the next test, without one, gets
  // 0 for it.
  EXPECT_EQ(missing.Product()->IsOwner(flag), 1);
}

TEST(VersionProductTest, OwnershipWithoutAServerFollowsTheCilFile) {
  dbtest::DbTree db;
  db.Base({"%p {root} "});
  db.Product("p", {"+w--r1"});
  int flag = 1;
  KVProductBinding product("p", nullptr);
  EXPECT_EQ(product.Product()->IsOwner(flag), 1);
  EXPECT_EQ(product.Product()->HasModifyAccess(flag), 1);
  EXPECT_EQ(flag, 0);
  EXPECT_FALSE(product.Product()->ShowOwner(flag).empty());
  EXPECT_EQ(flag, 0);
  KVProductBinding missing("nosuch", nullptr);
  EXPECT_EQ(missing.Product()->IsOwner(flag), 0);
}

TEST(VersionProductTest, GlobalAttributeDocumentPrefersReleasedThenMainWork) {
  struct Case {
    const char* name;
    std::vector<std::string> product;
    std::vector<std::string> main_work;
    std::vector<std::string> side_work;
    const char* expected;  // "" for no document
  };
  const std::string g = "$g.oaf;1-w-1";
  // A document line belongs to the version line above it. In the first case g follows r1, so r1
  // holds it and wins over both works. In the second no release holds it and w wins, although x
  // stands first in the product file.
  const Case cases[] = {
      {"released first", {"+x-", "+w-", "+w--r0", "+w--r1", g}, {g}, {g}, "r1"},
      {"main work over side work", {"+x-", "+w-", "+w--r1"}, {g}, {g}, "w"},
      {"side work last", {"+x-", "+w-", "+w--r1"}, {}, {g}, "x"},
      {"a released side branch", {"+w-", "+x--x1", g}, {g}, {}, "x1"},
      {"nowhere", {"+x-", "+w-", "+w--r1"}, {}, {}, ""},
  };
  for (const Case& c : cases) {
    // A new store for each case, so that no file of the case before can be found.
    dbtest::DbTree db;
    db.Base({"%p {root} "});
    db.Product("p", c.product);
    db.Work("p", "w", c.main_work);
    db.Work("p", "x", c.side_work);
    KVProductBinding product("p", nullptr);
    int flag = 1;
    std::unique_ptr<ScriptBinding> found = product.Product()->GetGBA("g.oaf", flag);
    EXPECT_EQ(flag, 0) << c.name;
    // A document found nowhere is no failure: the flag is clear and the result is null.
    if (*c.expected == '\0') {
      EXPECT_EQ(found, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(found, nullptr) << c.name;
    // GetGBA returns the base type; the cast relies on the object being a document binding.
    const auto& document = static_cast<const KVDocumentBinding&>(*found);
    EXPECT_EQ(document.GetVersionName(), c.expected) << c.name;
    EXPECT_EQ(document.GetDocumentName(), "g.oaf") << c.name;
  }
  dbtest::DbTree db;
  db.Base({});
  KVProductBinding missing("nosuch", nullptr);
  // Starts at 0 this time, as the missing product has to set it to 1. The flag is what tells this
  // null from that of a document found nowhere.
  int flag = 0;
  EXPECT_EQ(missing.Product()->GetGBA("g.oaf", flag), nullptr);
  EXPECT_EQ(flag, 1);
}

TEST(VersionProductTest, AccessRightCallsSucceedKeepNothingAndSaySoOnce) {
  dbtest::DbTree db;
  db.Base({"%p {root} "});
  db.Product("p", {"+w--r1"});
  dbtest::Reports reports;
  KVProductBinding product("p", nullptr);
  // Two rounds of two calls give four chances to report, and exactly one report may come.
  for (int round = 0; round < 2; ++round) {
    int flag = 1;
    product.Product()->SetModifyAccess("someone", flag);
    EXPECT_EQ(flag, 0);
    flag = 1;
    product.Product()->RemoveModifyAccess("someone", flag);
    EXPECT_EQ(flag, 0);
  }
  ASSERT_EQ(reports.texts.size(), 1u) << reports.All();
  EXPECT_EQ(reports.levels[0], 4);
  EXPECT_NE(reports.texts[0].find("access rights are not kept"), std::string::npos);
}

TEST(VersionProductTest, ListingsOfAFailedCommandAreEmpty) {
  dbtest::DbTree db;
  db.Base({"%p {root} "});
  db.Product("p", {"+w--r1", "+w-r1-r2"});
  dbtest::Reports reports;
  int flag = 0;
  KVProductBinding missing("nosuch", nullptr);
  EXPECT_TRUE(missing.Product()->ShowVersions(flag).empty());
  EXPECT_EQ(flag, 1);
  KVProductBinding product("p", nullptr);
  BindingList versions = product.Product()->ShowVersions(flag);
  EXPECT_EQ(flag, 0);
  std::vector<std::string> names;
  for (const auto& version : versions) names.push_back(static_cast<const KVVersionBinding&>(*version).GetVersionName());
  EXPECT_EQ(names, (std::vector<std::string>{"r1", "r2"}));
}


// A script's Bind of a version no name could have fails as the command
// does, before anything is written; one a name could have is bound.
TEST(VersionProductTest, BindRefusesAVersionNoNameCouldHave) {
  dbtest::DbTree db;
  db.Base({"%p {root} w ", "%c {root} w "});
  db.Product("p", {"+w--"});
  db.Work("p", "w", {});
  db.Product("c", {"+w--"});
  db.Work("c", "w", {});
  const std::string list = db.Path("wp/cil.cil");
  // The raw text is kept so that a refused Bind can be shown to have left the file unchanged to
  // the byte.
  const std::string before = dbtest::ReadRaw(list);
  KVVersionBinding parent("p", "w", nullptr);
  for (const char* version : {"#default", "x+y", "(c;r1)", "~x"}) {
    KVVersionBinding child("c", version, nullptr);
    int flag = 0;
    parent.Version()->Bind(*child.Version(), flag);
    EXPECT_EQ(flag, 1) << version;
    EXPECT_EQ(dbtest::ReadRaw(list), before) << version;
  }
  // Product c has no version r7 in this store, yet Bind accepts it: the form of the name is
  // checked, not that the version exists. The line written carries product, root and version with
  // blanks between.
  KVVersionBinding child("c", "r7", nullptr);
  int flag = 1;
  parent.Version()->Bind(*child.Version(), flag);
  EXPECT_EQ(flag, 0);
  EXPECT_NE(dbtest::ReadRaw(list).find("c " + db.Root() + " r7 "), std::string::npos) << dbtest::ReadRaw(list);
}

}  // namespace
