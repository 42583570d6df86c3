/*
 * Reads keyword directives such as %(AUTHOR)= Jane out of a document into name and value pairs,
 * and checks that the document can be named by path, against a second name or by its identity in a
 * product store.
 */
#include "base/doc/metadata_reader.h"

#include <gtest/gtest.h>

#include "base/db/tests/db_fixture.h"
#include "base/names/tests/names_fixture.h"

namespace {

using FileTypesTest = namestest::FileTablesTest;

TEST_F(FileTypesTest, MetadataCollectsKeywordDirectives) {
  Write("work/doc.txt", "title line\n%(AUTHOR)= Jane\ntext\n%(status) = final %- old\n");
  NamePairList pairs;
  ASSERT_EQ(entry_ReadMetadata(Dir("work/doc.txt"), "", "", pairs), 0);
  ASSERT_EQ(pairs.Pairs().size(), 2u);
  // The last directive in the file comes first. Names are put in capitals, and a value loses the
  // blanks around it and ends before %-.
  EXPECT_EQ(pairs.Pairs()[0].name, "STATUS");
  EXPECT_EQ(pairs.Pairs()[0].value, "final");
  EXPECT_EQ(pairs.Pairs()[1].name, "AUTHOR");
  EXPECT_EQ(pairs.Pairs()[1].value, "Jane");
  EXPECT_EQ(entry_ReadMetadata(Dir("work/none.txt"), "", "", pairs), -1);
  // A failed read empties the list, and later reads replace it: two pairs, then one.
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
