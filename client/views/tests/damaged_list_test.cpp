// A list the views read that is damaged is named as the console names it
// (file, line, text, reason) in the foot line and the log, wherever the
// views read it: a work version's own list when its product is opened and
// at File > Refresh, a version list when the version window's choice shows
// its version.
#include <sys/stat.h>

#include "client/views/tests/views_fixture.h"

namespace {

using viewtest::ViewsTest;

// A list of the store damaged for the life of the object: the store
// serves the tests after this one, so it gets its bytes and mode back.
class DamagedList {
 public:
  explicit DamagedList(std::string file) : file_(std::move(file)), whole_(tooltest::ReadFile(file_)) {
    EXPECT_EQ(::stat(file_.c_str(), &kept_), 0) << file_;
    ::chmod(file_.c_str(), 0644);
  }
  ~DamagedList() { Mend(); }
  DamagedList(const DamagedList&) = delete;
  DamagedList& operator=(const DamagedList&) = delete;

  const std::string& whole() const { return whole_; }
  void Write(const std::string& bytes) const { tooltest::WriteFile(file_, bytes); }
  void Mend() const {
    tooltest::WriteFile(file_, whole_);
    ::chmod(file_.c_str(), kept_.st_mode & 07777);
  }
  // The number of the line that starts at `at` of the bytes written.
  static std::string LineAt(const std::string& bytes, std::size_t at) {
    return std::to_string(std::count(bytes.begin(), bytes.begin() + static_cast<long>(at), '\n') + 1);
  }

 private:
  std::string file_;
  std::string whole_;
  struct stat kept_ {};
};

// The documents the product item shows.
int Documents(TreeItem* product) {
  int count = 0;
  for (TreeItem* item = product->children(); item != nullptr; item = item->next())
    count += item->IsKind(KIND_DOCUMENT) != 0 ? 1 : 0;
  return count;
}

// Two records of p's work version glued into one line: opening p and File >
// Refresh both name the line, not a product with no documents; the list
// mended, the next refresh shows its documents.
TEST_F(ViewsTest, ADamagedWorkListIsNamedWhenOpenedAndAtRefresh) {
  StartViews();
  std::vector<std::string> logged;
  coordinator->SetLog([&](std::string_view text) { logged.emplace_back(text); });
  const std::string file = store_->StoreDir() + "wp/cil.cil";
  DamagedList list(file);
  // The line end between the last two records goes.
  const std::string& whole = list.whole();
  ASSERT_TRUE(whole.ends_with("\r\n")) << whole;
  const std::size_t end = whole.rfind("\r\n", whole.size() - 3);
  const std::size_t start = whole.rfind('\n', end - 1) + 1;
  ASSERT_GT(start, 0u);
  const std::string bytes = whole.substr(0, end) + whole.substr(end + 2);
  list.Write(bytes);
  const std::string glued = bytes.substr(start, bytes.size() - 2 - start);
  const std::string message =
      "damaged version list: " + file + ": line " + DamagedList::LineAt(bytes, start) + " ('" + glued +
      "'): an entry holds nothing after its flag";
  TreeItem* p = Top("p");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(products().Fill(p), 0);
  EXPECT_EQ(script->product_foot, message);
  EXPECT_EQ(p->children(), nullptr) << "a product whose list cannot be read shows nothing of it";
  EXPECT_EQ(std::count(logged.begin(), logged.end(), script->product_foot), 1) << ::testing::PrintToString(logged);
  const std::string said = script->product_foot;

  // File > Refresh, after the foot line was cleared as every command clears it.
  script->product_foot.clear();
  coordinator->RefreshAll();
  EXPECT_EQ(script->product_foot, said) << "File > Refresh says nothing of the damaged list";

  list.Mend();
  products().Refresh();
  p = Top("p");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Documents(p), 5) << "the mended list's documents show at the next refresh";
  coordinator->SetLog(nullptr);
}

// The version window's double click shows r1 of q while q's version list is
// damaged: the line is named in the foot line and the log, not a version
// that does not exist; its NUL and ESC come as the console writes them.
TEST_F(ViewsTest, AVersionChosenWhileItsListIsDamagedNamesTheLine) {
  StartViews();
  std::vector<std::string> logged;
  coordinator->SetLog([&](std::string_view text) { logged.emplace_back(text); });
  TreeItem* q = Top("q");
  ASSERT_NE(q, nullptr);
  const std::string chosen = q->GetText(SLOT_VERSION) == "r1" ? "a" : "r1";
  const std::string file = store_->StoreDir() + "rq/cil.cil";
  DamagedList list(file);
  static constexpr char kLine[] = "+r9-r1\x1B[31m-r9\0-a-0-x\r\n";
  const std::string bytes = list.whole() + std::string(kLine, sizeof kLine - 1);
  list.Write(bytes);
  const std::string message = "damaged version list: " + file + ": line " +
                              DamagedList::LineAt(bytes, list.whole().size()) +
                              " ('+r9-r1\\x1B[31m-r9\\x00-a-0-x'): field 3 ('r9\\x00') holds the character 0x00";
  EXPECT_EQ(products().ShowVersion(q, chosen), 0);
  EXPECT_EQ(script->product_foot, message);
  EXPECT_EQ(script->product_foot.find_first_of(std::string("\x1B\0", 2)), std::string::npos)
      << "a control byte reached the foot line";
  EXPECT_EQ(std::count(logged.begin(), logged.end(), script->product_foot), 1) << ::testing::PrintToString(logged);
  coordinator->SetLog(nullptr);
}

}  // namespace
