// Documents and document versions of the object model on a store written
// by hand: command identities and traces, the record and the walks over
// the versions that hold a document version.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/db/lock.h"
#include "base/db/tests/db_fixture.h"
#include "base/sys/tests/temp_folder_scope.h"
#include "engine/dispatch/execute_command.h"
#include "objects/model/kv_document.h"
#include "objects/model/kv_handles.h"
#include "objects/model/kv_version.h"
#include "objects/tests/trace_recorder.h"
#include "script/running/message_routing.h"

namespace {

std::vector<std::string> VersionNames(const BindingList& list) {
  std::vector<std::string> names;
  for (const auto& element : list) {
    if (const auto* document = dynamic_cast<const KVDocumentBinding*>(element.get())) {
      names.push_back(document->GetVersionName());
    } else if (const auto* version = dynamic_cast<const KVVersionBinding*>(element.get())) {
      names.push_back(version->GetVersionName());
    }
  }
  return names;
}

TEST(KVDocumentTest, CommandIdentityAndTraces) {
  struct Case {
    const char* product;
    const char* version;
    const char* identity;
  } cases[] = {{"p", "w", "(p;w)a.txt"}, {"p", "", "(p)a.txt"}, {"", "w", "a.txt"}};
  for (const Case& c : cases) {
    TraceRecorder sink;
    KVDocumentBinding binding(c.product, c.version, "a.txt", &sink);
    EXPECT_EQ(binding.Document()->CommandIdentity(), c.identity);
    dbtest::Reports quiet;
    int flag = 0;
    binding.Document()->Create(flag);
    EXPECT_EQ(flag, 1) << "no store here";
    binding.Document()->FilterToFile("out.txt", nullptr, flag);
    ASSERT_EQ(sink.traces.size(), 2u);
    EXPECT_EQ(sink.traces[0], std::string("KVDocument::Create ") + c.identity);
    EXPECT_EQ(sink.traces[1], std::string("KVDocument::FilterToFile ") + c.identity + " <out.txt>");
  }
  // Attribute files are told by their name alone.
  int flag = 1;
  EXPECT_EQ(KVDocumentBinding("p", "w", "dba.oaf", nullptr).IsAttributeFile(flag), 1);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(KVDocumentBinding("p", "w", "dba.txt", nullptr).IsAttributeFile(flag), 0);
}

// Put gives back what Get handed out: the copy of a document another user
// holds goes, a file of the user's own under the name stays and the call
// fails.
TEST(KVDocumentTest, PutRemovesTheCopyGetMadeAndNothingElse) {
  dbtest::DbTree db;
  const std::string store = db.Path("store");
  std::filesystem::create_directories(store + "/wp");
  // The copies and their record go to the store's tree, apart from other tests'.
  const TempFolderScope temp(store);
  const HomeFolderScope home(store);
  auto run = [](const std::string& line) { ASSERT_EQ(ExecuteCommand(line), 0) << line; };
  run("create product p " + store);
  run("update product p");
  run("create document (p;w)a.txt");
  dbtest::WriteRaw(store + "/wp/a.txt", "a\r\n");
  std::string state;
  ASSERT_EQ(lock_Lock(store + "/wp/a.txt", 'w', true, &state, "p", "w", "", "intruder"), 0) << state;

  KVDocumentBinding binding("p", "w", "a.txt", nullptr);
  KVDocument& document = *binding.Document();
  int flag = 0;
  const std::string copy = document.Get("", flag);
  ASSERT_EQ(flag, 0);
  ASSERT_NE(copy, store + "/wp/a.txt");
  EXPECT_TRUE(std::filesystem::exists(copy)) << copy;
  // The other user changes the document meanwhile.
  dbtest::WriteRaw(store + "/wp/a.txt", "a, changed\r\n");

  const std::string notes = store + "/notes.txt";
  dbtest::WriteRaw(notes, "IDEAS\n");
  {
    dbtest::Reports reports;
    document.Put(notes, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(reports.All(),
              "put document: not a copy that get document made of (p;w)a.txt (none recorded in " + store +
                  "/.kivrasto-copies-" + std::to_string(::geteuid()) + "), left as it is: " + notes + "\n");
  }
  EXPECT_EQ(dbtest::ReadRaw(notes), "IDEAS\n");
  document.Put(copy, flag);
  EXPECT_EQ(flag, 0);
  EXPECT_FALSE(std::filesystem::exists(copy)) << copy;
}

// A store in which document version a.txt;1 is held by a vault record and
// two named versions, the vault first in product p and second in product q.
class HeldDocVersion : public ::testing::Test {
 protected:
  void SetUp() override {
    db.Base({"%p {root} 2.0 ", "%q {root} 2.0 "});
    db.Product("p", {"+--", "$a.txt;1--5", "+r--1.0", "$a.txt;1--5", "$b.txt;1--6", "+r--2.0", "$a.txt;1--5"});
    db.Product("q", {"+r--1.0", "$a.txt;1--5", "+--", "$a.txt;1--5", "+r--2.0", "$a.txt;1--5"});
  }
  dbtest::DbTree db;
};

TEST_F(HeldDocVersion, DocVersAnswersFromTheFirstHolderInFileOrder) {
  KVDocVersBinding vault_first("p", "a.txt", "1", nullptr);
  KVDocVers& p = *vault_first.DocVers();
  EXPECT_EQ(p.GetIdentity(), "(p)a.txt;1");
  EXPECT_EQ(p.Exists(), 1);
  EXPECT_EQ(p.IsVaultDoc(), 1);
  EXPECT_EQ(p.IsWorking(), 0);
  EXPECT_EQ(p.ShowFilespec(), db.Root() + "/rp/a.5");
  int flag = 1;
  EXPECT_EQ(VersionNames(p.ShowKVDocContainingMe(flag)), (std::vector<std::string>{"2.0", "1.0"}));
  EXPECT_EQ(flag, 0);
  // A vault document version is shown in the named version found last.
  auto one = p.ShowOneKVDoc(flag);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(static_cast<KVDocumentBinding&>(*one).GetVersionName(), "2.0");

  KVDocVersBinding named_first("q", "a.txt", "1", nullptr);
  EXPECT_EQ(named_first.DocVers()->IsVaultDoc(), 0);
  one = named_first.DocVers()->ShowOneKVDoc(flag);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(static_cast<KVDocumentBinding&>(*one).GetVersionName(), "1.0");

  KVDocVersBinding nowhere("p", "a.txt", "9", nullptr);
  EXPECT_EQ(nowhere.DocVers()->Exists(), 0);
  EXPECT_EQ(nowhere.DocVers()->ShowFilespec(), "");
  EXPECT_EQ(nowhere.DocVers()->ShowOneKVDoc(flag), nullptr);
  EXPECT_EQ(flag, 1);
}

TEST_F(HeldDocVersion, DocumentRecordParentsAndDocumentVersions) {
  KVDocumentBinding binding("p", "1.0", "A.TXT", nullptr);
  KVDocument& document = *binding.Document();
  int flag = 1;
  EXPECT_EQ(document.ShowIdentity(flag), "(p;1.0)A.TXT;1");
  EXPECT_EQ(document.ShowFilespec(flag), db.Root() + "/rp/a.5");
  EXPECT_EQ(document.IsWorking(flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(VersionNames(document.ShowParents(flag)), (std::vector<std::string>{"2.0", "1.0"}));
  BindingList versions = document.ShowAllDocVers(flag);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(static_cast<KVDocVersBinding&>(*versions[0]).GetIdentity(), "(p)A.TXT;1");

  KVDocumentBinding missing("p", "1.0", "c.txt", nullptr);
  EXPECT_EQ(missing.Document()->Exists(flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(missing.Document()->ShowFilespec(flag), "");
  EXPECT_EQ(flag, 1);
  EXPECT_TRUE(missing.Document()->ShowAllDocVers(flag).empty());
  EXPECT_EQ(flag, 1);
}

}  // namespace
