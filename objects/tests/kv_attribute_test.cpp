// The attribute set of a document version: a save that fails is a failure
// of the unload, not lost changes reported as success.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/db/tests/db_fixture.h"
#include "objects/model/kv_attribute.h"
#include "objects/model/kv_document.h"

namespace {

TEST(KVDocVersAttrTest, UnloadReadWriteFailsWhenTheSaveFails) {
  dbtest::DbTree db;
  db.Base({"%p {root} w "});
  db.Product("p", {"+w-"});
  db.Work("p", "w", {"$a.txt;1--"});
  KVDocVersBinding doc_version("p", "a.txt", "1", nullptr);
  ASSERT_EQ(doc_version.DocVers()->IsWorking(), 1);
  const std::string file = db.Path("wp/cil/dba.oaf");
  struct Case {
    bool blocked;
    int flag;
  } cases[] = {{false, 0}, {true, 1}};
  for (const Case& c : cases) {
    KVDocVersAttrBinding binding(nullptr);
    KVDocVersAttr& attribute = *binding.Attribute();
    int flag = 1;
    attribute.LoadReadWrite(*doc_version.DocVers(), flag);
    ASSERT_EQ(flag, 0);
    attribute.SetSingleAttribute("k", "v", flag);
    ASSERT_EQ(flag, 0);
    dbtest::Reports reports;
    // A directory in the file's place cannot be replaced by the save.
    if (c.blocked) {
      std::filesystem::remove(file);
      std::filesystem::create_directory(file);
    }
    attribute.UnLoadReadWrite(flag);
    EXPECT_EQ(flag, c.flag) << reports.All();
    if (!c.blocked) {
      EXPECT_NE(dbtest::ReadRaw(file).find("-k\r\n,v\r\n"), std::string::npos);
    }
  }
}

}  // namespace
