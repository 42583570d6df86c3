#include "base/names/file_type_table.h"

#include <gtest/gtest.h>

#include "base/db/tests/db_fixture.h"
#include "base/names/magic_table.h"
#include "base/doc/metadata_reader.h"
#include "names_fixture.h"

namespace {

using FileTypesTest = namestest::FileTablesTest;

TEST_F(FileTypesTest, ReadsRecordsWithConditions) {
  Set("KIVRASTO_ROOT", Dir("root"));
  Write("root/binder/filetype",
        "# name,text,extra,open,edit,print,view\n"
        "txt,Text,,notepad.exe\n"
        ",Only second,x,/abs/tool,,,last,field,beyond\n"
        "%IF os = 'linux'; sh,Shell,,vi\n"
        "%IF os = 'winnt'; bat,Batch,,cmd.exe\n");
  Write("root/binder/magic", "0 string %PDF- PDF document\n");
  EXPECT_EQ(ftype_LoadTables("KIVRASTO_ROOT"), 1);
  const FileTypeTable& table = ftype_GlobalFileTypes();
  ASSERT_EQ(table.records.size(), 3u);
  const auto& txt = table.records[0].texts;
  EXPECT_EQ(txt[0], "txt");
  EXPECT_EQ(txt[1], "Text");
  EXPECT_EQ(txt[2], Dir("root") + "/binder/notepad.exe");
  EXPECT_EQ(txt[3], "");
  EXPECT_EQ(txt[6], "");
  const auto& second = table.records[1].texts;
  EXPECT_EQ(second[0], "Only second");
  EXPECT_EQ(second[2], "/abs/tool");
  EXPECT_EQ(second[5], Dir("root") + "/binder/last,field,beyond");
  EXPECT_EQ(second[6], "x");
  EXPECT_EQ(table.records[2].texts[0], "sh");
  EXPECT_EQ(ftype_GlobalMagic().entries.size(), 1u);
  // Loaded once: a second call reads nothing again.
  ftype_LoadTables("KIVRASTO_ROOT");
  EXPECT_EQ(ftype_GlobalFileTypes().records.size(), 3u);
}

TEST_F(FileTypesTest, MetadataCollectsKeywordDirectives) {
  Write("work/doc.txt", "title line\n%(AUTHOR)= Jane\ntext\n%(status) = final %- old\n");
  NamePairList pairs;
  ASSERT_EQ(entry_ReadMetadata(Dir("work/doc.txt"), "", "", pairs), 0);
  ASSERT_EQ(pairs.Pairs().size(), 2u);
  EXPECT_EQ(pairs.Pairs()[0].name, "STATUS");
  EXPECT_EQ(pairs.Pairs()[0].value, "final");
  EXPECT_EQ(pairs.Pairs()[1].name, "AUTHOR");
  EXPECT_EQ(pairs.Pairs()[1].value, "Jane");
  EXPECT_EQ(entry_ReadMetadata(Dir("work/none.txt"), "", "", pairs), -1);
  EXPECT_TRUE(pairs.Pairs().empty());
  // Named as any document is: against a second name, or by its identity.
  ASSERT_EQ(entry_ReadMetadata("doc.txt", "", Dir("work/other.txt"), pairs), 0);
  EXPECT_EQ(pairs.Pairs().size(), 2u);
  dbtest::DbTree store;
  store.Base({"%p {root} r1 "});
  store.Product("p", {"+w--r1", "$doc.txt;1--1"});
  dbtest::WriteRaw(store.Path("rp/doc.1"), "%(AUTHOR)= Jim\n");
  ASSERT_EQ(entry_ReadMetadata("(p;r1)doc.txt", "", "", pairs), 0);
  ASSERT_EQ(pairs.Pairs().size(), 1u);
  EXPECT_EQ(pairs.Pairs()[0].value, "Jim");
}

}  // namespace
