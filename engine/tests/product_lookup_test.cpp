// A changing command looks its product up in the product list. Within one
// process a look-up is answered from what an earlier one found while the
// list's kept bytes are still the very ones walked; a list changed by any
// other writer in between is walked again, whenever the change was made.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/db/cil_cursor.h"
#include "base/db/cil_location.h"
#include "base/sys/sys_time.h"
#include "engine/cil/product_checks.h"
#include "engine/tests/life_fixture.h"

namespace fs = std::filesystem;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Replaces the product list the way another writer does: a new file renamed
// over it.
void ReplaceList(const std::string& base, const std::string& bytes) {
  StoreFixture::WriteFile(base + ".new", bytes);
  ASSERT_EQ(std::rename((base + ".new").c_str(), base.c_str()), 0);
}

// A list whose times lie past the clock's tick is kept by the process.
void LetTheListSettle() { sys_SleepMs(120); }

TEST(ProductLookUp, AnUnchangedListIsNotWalkedAgain) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  LetTheListSettle();
  CilLocation first;
  ASSERT_EQ(cmd_LocateProduct("#test", "p", first), 0);
  const unsigned long long walks = cil_ProductListReads();
  CilLocation again;
  ASSERT_EQ(cmd_LocateProduct("#test", "p", again), 0);
  EXPECT_EQ(cil_ProductListReads(), walks) << "the unchanged product list was walked again";
  EXPECT_EQ(again.name, first.name);
  EXPECT_EQ(again.path, first.path);
  EXPECT_EQ(again.directory, first.directory);
  EXPECT_EQ(again.entry, first.entry);
}

// The list names another place for p between two commands of this process:
// the next command works there, and the files at the old place (still all
// there) are left alone. Then p leaves the list: the next command refuses.
TEST(ProductLookUp, AListChangedBetweenTwoCommandsIsSeenByTheNext) {
  for (const bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "the changed list settled before the command" : "the command right after the change");
    LifeStore store;
    store.MakeProductWithWork("p", {"a.txt"});
    const std::string moved = store.Root() + "moved/";
    fs::create_directories(moved);
    for (const char* dir : {"rp", "wp"}) fs::copy(store.Root() + dir, moved + dir, fs::copy_options::recursive);
    LetTheListSettle();
    ASSERT_EQ(store.RunHere("create document (p;w)b.txt"), 0);
    ASSERT_EQ(store.RunHere("create document (p;w)c.txt"), 0);

    const std::string base = store.BaseFile();
    std::string list = StoreFixture::ReadFile(base);
    const std::string old_entry = "%p " + store.Root() + " ";
    ASSERT_TRUE(Has(list, old_entry)) << list;
    list.replace(list.find(old_entry), old_entry.size(), "%p " + moved + " ");
    ReplaceList(base, list);
    if (settled) LetTheListSettle();

    std::string output;
    ASSERT_EQ(store.RunHere("create document (p;w)d.txt", &output), 0) << output;
    EXPECT_TRUE(Has(StoreFixture::ReadFile(moved + "wp/cil.cil"), "$d.txt;"))
        << "the document did not go to the place the changed list names";
    EXPECT_FALSE(Has(StoreFixture::ReadFile(store.WorkFile("p", "w")), "$d.txt;"))
        << "the document went to the place the list named before";

    ReplaceList(base, StoreFixture::Text({}));
    if (settled) LetTheListSettle();
    EXPECT_EQ(store.RunHere("create document (p;w)e.txt", &output), -1) << output;
    EXPECT_TRUE(Has(output, "unknown product: p")) << output;
  }
}

}  // namespace
