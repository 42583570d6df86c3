// The document copy through an entry filter, and a restore whose source is
// the document's own file.
#include <gtest/gtest.h>

#include <string>

#include "base/doc/doc_handle.h"
#include "base/doc/text_filter.h"
#include "engine/commands/life.h"
#include "engine/tests/life_fixture.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The pairs of a text filter handed to the copy entry by entry.
class PairFilter final : public CopyFilter {
 public:
  // A nonzero answer asks the copy to pass its entries through this filter.
  int NeedsEntryCopy(std::string_view) override { return 1; }
  // The copy's source becomes the input of `pairs`, so it has to be set before NextEntry draws
  // from it.
  void SetEntrySource(EntryHandler* source) override { pairs.SetWrapped(source); }
  int NextEntry(DocEntry& entry) override { return pairs.NextEntry(entry); }
  TextFilter pairs;
};

TEST(DocumentCopy, AFilterRewritesTheFieldsItKnows) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  store.WriteWorking("p", "a.txt", "title %title:old% and %other:kept%\r\nplain\r\n");
  PairFilter filter;
  // Only `title` gets a value; `other` has none, so its field must come out as it went in.
  filter.pairs.SetValue("title", "new");
  const std::string target = store.Root() + "out.txt";
  EXPECT_EQ(cmd_CopyDocument("(p;w)a.txt", target, "copy document", &filter), 0);
  EXPECT_EQ(LifeStore::ReadFile(target), "title %title:new% and %other:kept%\r\nplain\r\n");
  // Without a filter the bytes travel unchanged.
  EXPECT_EQ(cmd_CopyDocument("(p;w)a.txt", target, "copy document"), 0);
  EXPECT_EQ(LifeStore::ReadFile(target), "title %title:old% and %other:kept%\r\nplain\r\n");
}

TEST(DocumentRestore, TheDocumentsOwnFileIsRefusedAndKept) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  // The path of the working file behind (p;w)a.txt, used below as the source of its own restore.
  const std::string own = store.WorkDir("p", "w") + "a.txt";
  std::string output;
  EXPECT_EQ(store.RunHere("restore document " + own + " (p;w)a.txt", &output), -1);
  EXPECT_TRUE(Has(output, "restore document: illegal file name: " + own)) << output;
  // The refusal must come before the target is opened for writing, or the only copy of the text
  // could be lost.
  EXPECT_EQ(LifeStore::ReadFile(own), "text of a.txt\r\n");

  const std::string other = store.Root() + "new.txt";
  LifeStore::WriteFile(other, "new bytes\r\n");
  // The same document accepts a different source file, so the refusal above was about the path and
  // not the document.
  EXPECT_EQ(store.RunHere("restore document " + other + " (p;w)a.txt", &output), 0) << output;
  EXPECT_EQ(LifeStore::ReadFile(own), "new bytes\r\n");
}

}  // namespace
