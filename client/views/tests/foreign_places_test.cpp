// Products placed under folders named in any script, made by the console
// program under a UTF-8 locale: the product view opens each and shows its
// documents, with nothing failed in the foot line or the log.
#include "base/sys/sys_path.h"
#include "client/views/tests/views_fixture.h"

namespace {

using viewtest::Store;
using viewtest::ViewsTest;

class ForeignPlacesTest : public ViewsTest {
 protected:
  struct Place {
    std::string product;
    std::string folder;  // in UTF-8
  };
  static const std::vector<Place>& Places() {
    static const std::vector<Place> places = {
        {"cyr", "\xD0\xA0x"},                   // U+0420: an escape ending in a blank
        {"han", "\xE5\xB1\xB1\xE6\xB0\xB4"},     // U+5C71 U+6C34
        {"lat", "\xC3\xA9 \xC3\xBC"},            // Latin-1 with a blank
    };
    return places;
  }
  static void SetUpTestSuite() {
    store_ = new Store();
    store_->SetLocale("C.UTF-8");
    for (const Place& place : Places()) {
      const std::string folder = store_->StoreDir() + place.folder;
      std::filesystem::create_directories(folder);
      store_->Console({"create", "product", place.product, folder});
      store_->Console({"update", "product", place.product});
      for (const std::string doc : {"a.txt", "b.txt"}) {
        store_->Console({"create", "document", "(" + place.product + ";w)" + doc});
        tooltest::WriteFile(folder + "/w" + place.product + "/" + doc, doc + "\n");
      }
      store_->Console({"set", "version", place.product, "w"});
    }
  }
  void SetUp() override {
    ViewsTest::SetUp();
    sys_SetNamesUtf8(true);
  }
};

TEST_F(ForeignPlacesTest, EachProductShowsItsDocuments) {
  StartViews();
  std::vector<std::string> logged;
  coordinator->SetLog([&](std::string_view text) { logged.emplace_back(text); });
  for (const Place& place : Places()) {
    TreeItem* top = Top(place.product);
    ASSERT_NE(top, nullptr) << place.folder;
    EXPECT_EQ(products().Fill(top), 1) << place.folder << ": " << script->product_foot;
    std::vector<std::string> documents;
    for (TreeItem* item = top->children(); item != nullptr; item = item->next()) {
      if (item->IsKind(KIND_DOCUMENT)) documents.push_back(item->GetName());
    }
    EXPECT_EQ(documents, (std::vector<std::string>{"a.txt", "b.txt"})) << place.folder;
    EXPECT_EQ(script->product_foot, "") << place.folder;
  }
  EXPECT_TRUE(logged.empty()) << ::testing::PrintToString(logged);
}

}  // namespace
