// The graphical client's look-ups on where products were found.
#include <gtest/gtest.h>

#include "base/db/cil_cursor.h"
#include "base/db/cil_location.h"
#include "base/db/cil_lookups.h"

namespace {

TEST(CilLookupsTest, PathsByNameIgnoringCaseAndDirectoriesKeepingThePath) {
  CilLocationList list;
  list.Set("Alpha", "groupA/sub", "/srv/alpha");
  // The preset text makes sure the failed look-up below really clears the output.
  std::string out = "stale";
  EXPECT_EQ(cil_GetPath(list, "ALPHA", out), 1);
  EXPECT_EQ(out, "groupA/sub");
  EXPECT_EQ(cil_GetPath(list, "beta", out), 0);
  EXPECT_EQ(out, "") << "the output is emptied first";

  // The location cache is shared by the whole process, so it is emptied before and after. The
  // entry is stored as alpha and changed as Alpha: the match ignores case, and /new replaces /old
  // while the path groupA stays.
  cil_ResetLocationsForTests();
  cil_Locations().Set("alpha", "groupA", "/old");
  cil_SetProductDirectory("Alpha", "/new");
  std::string path, directory;
  ASSERT_EQ(cil_Locations().Lookup("alpha", &path, &directory), 0);
  EXPECT_EQ(path, "groupA");
  EXPECT_EQ(directory, "/new");
  cil_ResetLocationsForTests();

  CilCursor cursor;
  cil_GroupPath(cursor, "alpha", out);
  EXPECT_EQ(out, "") << "a cursor that found nothing has no path for any name";
}

}  // namespace
