/*
 * Loads a file type table and a magic table from the binder folder under the root directory and
 * checks the stored records. Each line is split at commas into fields that are stored in another
 * order than they are written, after conditions have chosen the lines that count.
 */
#include "base/names/file_type_table.h"

#include <gtest/gtest.h>

#include "base/names/magic_table.h"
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
  // A relative program name gets the folder of the table in front; an absolute one, as in the next
  // record, stays.
  EXPECT_EQ(txt[2], Dir("root") + "/binder/notepad.exe");
  EXPECT_EQ(txt[3], "");
  EXPECT_EQ(txt[6], "");
  // The empty first field is filled from the second. The third field, "x", lands in slot 6, and
  // the seventh takes the rest of the line with its commas, in slot 5.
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

}  // namespace
