// Painting trees on the headless window layer in the fixed test font: a
// hand-built product tree and version graph with every kind, icons off
// (top half) and on (bottom half), compared pixel for pixel with the
// checked-in picture; lock owners that are no plain names; scrolling.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/items/item_tree.h"
#include "client/paint/icon_cache.h"
#include "client/paint/view_painter.h"
#include "platform/base/font_provider.h"
#include "platform/core/paint.h"
#include "toolkit/startup/tests/tk_fixture.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/frames/tk_graphics.h"

namespace {

// Three bytes a pixel, row after row without padding, so pixel (x, y) starts at (y * width + x) *
// 3.
struct Picture {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<unsigned char> rgb;
};

bool ReadPng(const std::string& path, Picture& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set before the buffer is sized: PNG_IMAGE_SIZE works from the format, and the read converts
  // whatever the file holds to it.
  image.format = PNG_FORMAT_RGB;
  out.width = image.width;
  out.height = image.height;
  out.rgb.assign(PNG_IMAGE_SIZE(image), 0);
  return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

// Gives each test a shown frame with a canvas, a font of known size and a directory of its own,
// which is also the working directory while the test runs.
class PaintTest : public tktest::ToolkitTest {
 protected:
  void SetUp() override {
    // Comes before the toolkit starts, so that text has the same pixels on every machine.
    pw::SetFontProvider(pw::MakeFixedFontProvider());
    ToolkitTest::SetUp();
    frame = tk_CreateMainFrame(Rect{0, 0, 759, 759}, WString("Items"), 0, 0);
    ASSERT_NE(frame, nullptr);
    frame->Show(1);
    canvas = tk_CreateCanvas(frame, 0, 0, -1);
    ASSERT_NE(canvas, nullptr);
    font = tk_CreateFont(nullptr, "Arial", 8, 0, 0, 0, 0);
    tk_SetFont(canvas, font.get());
    int baseline = 0;
    int descent = 0;
    tk_GetFontMetrics(font.get(), char_width, char_height, baseline, descent);
    top_margin = baseline;
    IconCache::Init();
    // The process id keeps test processes that run side by side out of each other's files.
    dir = std::filesystem::temp_directory_path() / ("kv-items-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Lock owners name icon files relative to the working directory.
    old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    // The one lock owner in these tests that has an icon file under its plain name.
    WriteIcon("alice", 0x3C3C);
  }
  void TearDown() override {
    // The directory is left before it is deleted at the end.
    std::filesystem::current_path(old_cwd);
    IconCache::Free();
    tk_DestroyFrame(frame);
    // Freed by hand while the toolkit is still up; as a member it would otherwise live until the
    // fixture is destroyed.
    font.reset();
    ToolkitTest::TearDown();
    // The provider is shared by the whole process, so the fixed one must not stay for other tests.
    pw::SetFontProvider(pw::MakeFreeTypeFontProvider());
    std::filesystem::remove_all(dir);
  }
  void Init(ViewPainter& painter) const {
    painter.Init(canvas, font.get(), char_width, char_height, top_margin, 0);
    // Eight is well below the 19 characters of "a-very-long-product", so that ITEM_UNABRIDGED has
    // something to act on.
    painter.SetMaxProductLength(8);
  }
  // Writes 16 words of 16 bits, one for each row of the picture. Rows 0, 4, 8 and 12 are solid and
  // the others carry the given pattern, so different patterns give icons that can be told apart.
  std::string WriteIcon(const std::string& name, unsigned row) const {
    const std::string path = (dir / name).string();
    std::ofstream out(path, std::ios::binary);
    out << "/* Format_version=1, Width=16, Height=16, Depth=1 */\n";
    for (int i = 0; i < 16; ++i) {
      char word[16];
      std::snprintf(word, sizeof word, "0x%04X,", (i % 4 == 0 ? 0xFFFF : row) & 0xFFFF);
      out << word << (i % 8 == 7 ? "\n" : " ");
    }
    return path;
  }
  // A product's store directory with its cil file, so that it exists.
  std::string ProductDir(const std::string& product) const {
    std::filesystem::create_directories(dir / ("r" + product));
    std::ofstream(dir / ("r" + product) / "cil.cil") << "";
    // Answers the directory above the product's own, since that is what goes into SLOT_PATH: for
    // "plain" the file is rplain/cil.cil below it.
    return dir.string();
  }
  void Clear() const {
    // Painting leaves its own clip on the canvas, so the clip is opened to the whole view first;
    // otherwise just a part would be cleared.
    tk_SetClipRect(canvas, 0, 0, tk_GetViewWidth(canvas) - 1, tk_GetViewHeight(canvas) - 1);
    tk_SetFillColor(canvas, 13);
    tk_DrawRectangle(canvas, 0, 0, tk_GetViewWidth(canvas) - 1, tk_GetViewHeight(canvas) - 1, 2);
  }

  // Builds and places the tree at top y; answers the two lists.
  void Build(ViewPainter& painter, int top, bool icons, std::unique_ptr<TreeItem>& products,
             std::unique_ptr<TreeItem>& versions) {
    const std::uint32_t show = icons ? std::uint32_t{ITEM_SHOW_ICON} : 0u;
    auto place = [](TreeItem* item, int x, int y, int column = 0) {
      // The order matters: MoveTo may centre an item in its column, for which it needs the width
      // that Measure sets.
      item->Measure();
      item->AdjustExtent();
      item->MoveTo(x, y, column);
    };
    // Products: plain, reference, hash-marked, labelled with a child,
    // unabridged, missing, selected, not selectable.
    const char* names[] = {"plain", "reference", "hashed", "a-very-long-product", "missing", "chosen", "shaded",
                           "labelled"};
    int x = 5;
    int row = 0;
    TreeItem* labelled = nullptr;
    for (const char* name : names) {
      // The fifth name starts the second row. row has already gone up when the item is placed
      // below, so row <= 4 there means the first four names: "missing" finds row at 4, resets x,
      // and is placed with row at 5.
      if (row++ == 4) x = 5;
      const std::string n = name;
      auto made = n == "reference" ? itemtree_NewProductRef(&painter, show, n, "w") : itemtree_NewProduct(&painter, show, n, "w");
      TreeItem* item = TreeItem::Append(products, std::move(made));
      // The directory "nowhere" is never made, so the product in it is not found.
      item->SetText(SLOT_PATH, n == "missing" ? (dir / "nowhere").string() : ProductDir(n));
      if (n == "hashed") item->state |= ITEM_HASH_MARKED;
      if (n == "labelled") {
        item->SetDisplay(DISPLAY_LABELLED);
        labelled = item;
      }
      if (n == "a-very-long-product") item->state |= ITEM_UNABRIDGED;
      if (n == "chosen") item->state |= ITEM_SELECTED;
      if (n == "shaded") item->state |= ITEM_NOT_SELECTABLE;
      // Asked for by hand, because with icons off neither Measure nor Paint looks up the presence
      // and the cross would not appear.
      if (n == "missing") item->ExistsOnDisk();
      place(item, x, row <= 4 ? top : top + 60);
      // The advance is set by Measure, so it can be read only once the item has been placed.
      x += item->geometry().advance;
    }
    // Under the labelled product: a product and documents.
    TreeItem* child = labelled->AddChild(itemtree_NewProduct(&painter, show, "child", "w"));
    child->SetText(SLOT_PATH, ProductDir("child"));
    // Without this flag the repaint draws no line from the item to its parent.
    child->state |= ITEM_FIRST_IN_COLUMN;
    place(child, labelled->geometry().Outer().left, top + 125);
    child->SetDisplay(DISPLAY_DROP_TARGET);
    const std::string icon = WriteIcon("doc.ico", 0x8001);
    struct Doc {
      const char* name;
      std::uint32_t state;
      const char* owner;
    } docs[] = {{"work.txt", ITEM_WORKING, ""},        {"held.txt", ITEM_WORKING | ITEM_LOCKED, "alice"},
                {"gone.txt", ITEM_MISSING, ""},         {"pick.txt", ITEM_SELECTED, ""},
                {"plain.txt", 0, ""}};
    x = 5;
    for (const Doc& d : docs) {
      TreeItem* doc = child->AddChild(itemtree_NewDocument(&painter, "child", "w", d.name, "3", "", icons ? icon : ""));
      doc->state |= d.state | show;
      doc->SetText(SLOT_LOCK_OWNER, d.owner);
      // Marks the presence as already looked up, so that the state given in the table stands.
      doc->cache |= ITEM_CACHE_EXISTS;
      place(doc, x, top + 180, 70);
      x += 75;
    }
    // Versions: w -> 1 -> 2 on the line, a branch "beta" (a prerelease with
    // a successor), an archived and a foreign version; an alias, a document
    // version and a tag.
    auto version = [&](const std::string& name, const std::string& line) {
      auto item = itemtree_NewVersion(&painter, "p", name);
      item->SetText(SLOT_LINE, line);
      return item;
    };
    TreeItem* root = TreeItem::Append(versions, version("1", "w"));
    auto* v1 = static_cast<VersionItem*>(root);
    auto two = version("2", "w");
    // The plain pointers are taken before the owners are moved into the tree; they stay good as
    // long as the tree lives.
    TreeItem* v2 = two.get();
    v2->state |= ITEM_WORKING | ITEM_CURRENT;
    auto beta = version("b1", "beta");
    TreeItem* b1 = beta.get();
    // b1 is the parent of b2 and both are placed at the same height, which is the case where
    // Connect adds a line three pixels above and one three pixels below.
    b1->state |= ITEM_RECORD_FLAG1 | ITEM_SELECTED;
    auto old = version("old", "zeta");
    TreeItem* z = old.get();
    z->state |= ITEM_RECORD_FLAG2;
    // Clearing the flag is what makes this the foreign version.
    z->state &= ~ITEM_OWN_SITE;
    v1->AddSuccessor(std::move(beta));
    v1->AddSuccessor(std::move(old));
    v1->AddSuccessor(std::move(two));
    auto b2item = version("b2", "beta");
    TreeItem* b2 = b2item.get();
    static_cast<VersionItem*>(b1)->AddSuccessor(std::move(b2item));
    for (TreeItem* v : {static_cast<TreeItem*>(v1), v2, b1, z, b2}) v->state |= ITEM_FIRST_IN_COLUMN;
    const int vy = top + 255;
    place(v1, 5, vy);
    place(v2, 80, vy);
    place(b1, 80, vy + 45);
    place(b2, 160, vy + 45);
    place(z, 80, vy + 90);
    // Alias, document version and tag hang from three different versions, because the repaint goes
    // down just one of these lists per item: tags before document versions before aliases.
    TreeItem* alias = v2->AddAlias(itemtree_NewAlias(&painter, "p", "2", "stable"));
    alias->state |= ITEM_CURRENT;
    place(alias, 80, vy + 20);
    TreeItem* dv = b2->SetDocVers(itemtree_NewDocVers(&painter, "p", "b2", "a.txt", "7"));
    place(dv, 160, vy + 20);
    TreeItem* tag = z->AddTag(itemtree_NewTag(&painter, "q;w"));
    place(tag, 160, vy + 90);
  }

  FrameWindow* frame = nullptr;
  CanvasView* canvas = nullptr;
  std::unique_ptr<ToolkitFont> font;
  int char_width = 0;
  int char_height = 0;
  int top_margin = 0;
  std::filesystem::path dir;
  std::filesystem::path old_cwd;
};

TEST_F(PaintTest, EveryKindIconsOffAndOnLooksAsCheckedIn) {
  ViewPainter off;
  ViewPainter on;
  Init(off);
  Init(on);
  // Only the second painter shows icons; the first tree is built without ITEM_SHOW_ICON as well.
  on.SetShowIcons(1);
  const std::string product_icon = WriteIcon("product.ico", 0x0FF0);
  for (const char* name : {"plain", "reference", "hashed", "labelled", "a-very-long-product", "chosen", "shaded", "child"}) {
    // A line is name, label and icon file, parted by '|': "labelled|Label|" and the path for one
    // product, an empty label for the others. "missing" gets no line.
    on.folder_cache().AddLine(std::string(name) + "|" + (std::string(name) == "labelled" ? "Label" : "") + "|" +
                              product_icon);
  }
  // Declared after the painters and so destroyed before them, since the items point to their
  // painter.
  std::unique_ptr<TreeItem> products[2];
  std::unique_ptr<TreeItem> versions[2];
  Build(off, 5, false, products[0], versions[0]);
  Build(on, 370, true, products[1], versions[1]);
  Clear();
  const ScrollRecord scroll;
  // A view rectangle can serve as the clip, which is in tree coordinates, because nothing is
  // scrolled.
  const Rect all{0, 0, tk_GetViewWidth(canvas) - 1, tk_GetViewHeight(canvas) - 1};
  for (int i = 0; i < 2; ++i) {
    itemtree_Repaint(products[i].get(), scroll, canvas, all);
    itemtree_Repaint(versions[i].get(), scroll, canvas, all);
  }
  // Drawing may still be queued, and the snapshot has to hold all of it.
  tk_FlushDrawing();
  const std::filesystem::path out_dir = std::filesystem::path(KV_BINARY_DIR) / "client" / "snapshots";
  std::filesystem::create_directories(out_dir);
  const std::string shot = (out_dir / "tree_items.png").string();
  ASSERT_EQ(pw::Snapshot(canvas->window(), shot), 0);
  const std::string expected = std::string(KV_SOURCE_DIR) + "/client/items/tests/data/tree_items.png";
  Picture want;
  Picture got;
  // Both pictures are decoded and compared as pixels, so a different compression of the same
  // picture does not fail the test.
  ASSERT_TRUE(ReadPng(shot, got));
  ASSERT_TRUE(ReadPng(expected, want)) << "no picture checked in; look at " << shot;
  // The sizes have to agree before the loop below, which indexes both buffers by the length of
  // one.
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  std::size_t differ = 0;
  // Counts bytes and not pixels: one wrong pixel can add up to three.
  for (std::size_t i = 0; i < got.rgb.size(); ++i) differ += got.rgb[i] != want.rgb[i];
  EXPECT_EQ(differ, 0u) << "the painting differs from " << expected << "; see " << shot;
}

TEST_F(PaintTest, ALockOwnerNamesAnIconOnlyWhenPlain) {
  ViewPainter painter;
  Init(painter);
  // The file http:/x really exists below the working directory, so that owner is refused for its
  // form and not for want of a file.
  std::filesystem::create_directories(dir / "http:");
  WriteIcon("http:/x", 0x3C3C);
  // "alice" comes last, so that slot 0 is still empty while the refused names are tried.
  for (const char* owner : {"../../etc/x", "http://h/x", "http:/x", "a\\b", "(p)x", ".", "..", "", "alice"}) {
    auto doc = itemtree_NewDocument(&painter, "p", "w", "a.txt", "1", "", "");
    doc->state |= ITEM_WORKING | ITEM_LOCKED;
    doc->SetText(SLOT_LOCK_OWNER, owner);
    doc->Measure();
    doc->MoveTo(10, 10, 0);
    // The item's own box is the clip, so that all of it is painted and the owner's icon is asked
    // for.
    doc->Paint(canvas, ScrollRecord{}, doc->geometry().Outer());
    const std::vector<std::string> slots = IconCache::SlotNames();
    EXPECT_EQ(slots[0], std::string(owner) == "alice" ? "alice" : "") << owner;
  }
  EXPECT_EQ(item_IsPlainName("alice"), 1);
  // A space is allowed in a plain name, a colon is not.
  EXPECT_EQ(item_IsPlainName("Bob Smith"), 1);
  EXPECT_EQ(item_IsPlainName("c:x"), 0);
}

TEST_F(PaintTest, ViewFontMeasures) {
  for (int system_font : {0, 1}) {
    int width = 0;
    int height = 0;
    // Size 3 is raised to 7 for the named font, while the stock font takes no size. The fixed
    // provider gives both the same cell of 6 by 13.
    std::unique_ptr<ToolkitFont> made = itemtree_MakeFont(nullptr, system_font, 3, width, height);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(width, 6) << system_font;
    EXPECT_EQ(height, 13) << system_font;
  }
}

TEST_F(PaintTest, ScrollingPaintsWhatAFullPaintPaints) {
  ViewPainter painter;
  Init(painter);
  std::unique_ptr<TreeItem> products;
  std::unique_ptr<TreeItem> versions;
  Build(painter, 5, false, products, versions);
  const Rect all{0, 0, tk_GetViewWidth(canvas) - 1, tk_GetViewHeight(canvas) - 1};
  auto pixels = [&] {
    std::vector<pw::COLORREF> seen;
    // The last strip painted has left a narrow clip on the canvas, so it is opened again before
    // pixels are read.
    tk_SetClipRect(canvas, all.left, all.top, all.right, all.bottom);
    pw::HDC dc = tk_BeginDrawing(canvas);
    // Every second pixel in both directions, 150 rows of 200, keeps the reading short.
    for (int y = 0; y < 300; y += 2)
      for (int x = 0; x < 400; x += 2) seen.push_back(pw::GetPixel(dc, x, y));
    return seen;
  };
  // Each direction alone, then both at once, where itemtree_ScrollWindow paints the whole area and
  // not a strip. The scroll position carries over from one move to the next.
  const std::pair<int, int> moves[] = {{0, 23}, {7, 0}, {0, -15}, {-9, 0}, {5, 6}};
  ScrollRecord scroll;
  Clear();
  itemtree_PaintRect(products.get(), scroll, canvas, all);
  for (auto [dx, dy] : moves) {
    itemtree_ScrollBy(scroll, static_cast<float>(dx), static_cast<float>(dy));
    const int before = tk_ScrollAreaCount();
    // The picture moves against the scroll position, hence the minus signs: scrolling down by 23
    // shifts the pixels up and uncovers 23 rows at the bottom.
    itemtree_ScrollWindow(products.get(), scroll, canvas, all, -dx, -dy);
    // Makes sure the pixels were really shifted, and by a single call.
    EXPECT_EQ(tk_ScrollAreaCount(), before + 1);
    const std::vector<pw::COLORREF> scrolled = pixels();
    // Wipes the scrolled picture, so that the full paint has to produce every pixel by itself.
    Clear();
    itemtree_PaintRect(products.get(), scroll, canvas, all);
    EXPECT_EQ(scrolled, pixels()) << "after " << dx << ", " << dy;
  }
}

}  // namespace

namespace {

TEST_F(PaintTest, ManyColumnsHangFromOneTrunkWithABranchEach) {
  ViewPainter painter;
  Init(painter);
  std::unique_ptr<TreeItem> products;
  TreeItem* product = TreeItem::Append(products, itemtree_NewProduct(&painter, 0, "wide", "w"));
  product->SetText(SLOT_PATH, ProductDir("wide"));
  product->Measure();
  product->AdjustExtent();
  // Stands above the middle of the columns, which run from x 20 to 20 + 15 * 39 = 605, so the bar
  // has to reach out to both sides.
  product->MoveTo(300, 20, 0);
  // Forty columns of one document, 15 pixels apart: fanned lines from the
  // product would fill the rows under it solid.
  constexpr int kColumns = 40;
  constexpr int kChildrenTop = 200;
  std::vector<int> branches;
  for (int i = 0; i < kColumns; ++i) {
    TreeItem* doc = product->AddChild(itemtree_NewDocument(&painter, "wide", "w", "d" + std::to_string(i), "1", "", ""));
    // Makes every document a column of its own, each with its own branch from the bar.
    doc->state |= ITEM_FIRST_IN_COLUMN;
    doc->cache |= ITEM_CACHE_EXISTS;
    doc->Measure();
    doc->AdjustExtent();
    doc->MoveTo(20 + 15 * i, kChildrenTop, 15);
    int x = 0;
    int y = 0;
    doc->TopAnchor(x, y);
    // Collected from left to right, the order in which dark_in_row lists its pixels, so the two
    // can be compared directly.
    branches.push_back(x);
  }
  Clear();
  const Rect all{0, 0, tk_GetViewWidth(canvas) - 1, tk_GetViewHeight(canvas) - 1};
  // No column index is passed, so the items are walked one by one and the end of the bar is handed
  // from sibling to sibling.
  itemtree_Repaint(products.get(), ScrollRecord{}, canvas, all);
  tk_FlushDrawing();
  const std::filesystem::path out_dir = std::filesystem::path(KV_BINARY_DIR) / "client" / "snapshots";
  std::filesystem::create_directories(out_dir);
  const std::string shot = (out_dir / "many_columns.png").string();
  ASSERT_EQ(pw::Snapshot(canvas->window(), shot), 0);
  Picture got;
  ASSERT_TRUE(ReadPng(shot, got));
  // The picture holds the canvas's one-pixel border around the view: the
  // dark pixels of a view row, in view coordinates.
  auto dark = [&](int x, int y) { return got.rgb[(static_cast<std::size_t>(y) * got.width + x) * 3] < 64; };
  // Shifts by the border in both directions: view pixel (0, 0) is picture pixel (1, 1). The first
  // and last picture columns are the border itself and are skipped. Darkness is judged by the red
  // byte alone.
  auto dark_in_row = [&](int y) {
    std::vector<int> xs;
    for (int x = 1; x + 1 < static_cast<int>(got.width); ++x)
      if (dark(x, y + 1)) xs.push_back(x - 1);
    return xs;
  };
  int px = 0;
  int py = 0;
  product->BottomAnchor(px, py);
  int iy = 0;
  int unused = 0;
  // All documents were placed at the same top, so the first one's anchor serves for the row.
  product->children()->TopAnchor(unused, iy);
  // Just under the product only the trunk; just over the documents one
  // branch per column and nothing between them.
  EXPECT_EQ(dark_in_row(py + 3), std::vector<int>{px}) << "see " << shot;
  EXPECT_EQ(dark_in_row(iy - 3), branches) << "see " << shot;
  // Between the two a bar across from the first column to the last.
  const int mid = py + (iy - py) / 2;
  // The row is worked out as Connect does it, with the same whole-number halving: anchors at 40
  // and 200 give 120. One row off would show just the trunk or the branches.
  const std::vector<int> bar = dark_in_row(mid);
  // Has to stop the test here, since front and back of an empty vector are undefined.
  ASSERT_FALSE(bar.empty());
  EXPECT_EQ(bar.front(), branches.front());
  EXPECT_EQ(bar.back(), branches.back());
  // The pixels are distinct and ascending, so with both ends right this count holds only if there
  // is no gap: 5 to 9 needs 9 - 5 + 1 = 5 of them.
  EXPECT_EQ(bar.size(), static_cast<std::size_t>(branches.back() - branches.front() + 1));
}

}  // namespace
