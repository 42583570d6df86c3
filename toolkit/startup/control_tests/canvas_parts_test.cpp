// What a canvas does besides input: palette changes of the main frame,
// controls placed on it reporting entered values, and a backing canvas
// whose drawing is kept in a bitmap of the canvas's size.
#include <algorithm>
#include <memory>

#include "toolkit/startup/tests/canvas_fixture.h"
#include "platform/core/dc_guards.h"
#include "platform/controls/controls.h"
#include "platform/core/gdi.h"
#include "platform/core/paint.h"
#include "toolkit/controls/tk_combos.h"
#include "toolkit/controls/tk_fields.h"
#include "toolkit/frames/tk_graphics.h"
#include "toolkit/windows/tk_init.h"
#include "toolkit/controls/tk_lists.h"
#include "toolkit/frames/tk_panes.h"

namespace {

using tktest::CanvasTest;
using tktest::Seen;
namespace in = pw::input;

class CanvasPartsTest : public CanvasTest {
 protected:
  // Picks the logged events of one kind, in the order they came. The log keeps growing, so tests
  // clear it just before the step they want to look at.
  std::vector<Seen> Of(int kind) {
    std::vector<Seen> out;
    for (const Seen& s : log.events)
      if (s.kind == kind) out.push_back(s);
    return out;
  }
  // Makes a bare child window at (20, 30), 120 by 100, for a test to wrap in a control object. For
  // a child window the menu parameter carries the identifier. The test destroys the window itself,
  // after the wrapper.
  pw::HWND Control(CanvasView* c, const char16_t* cls, pw::DWORD style, int id) {
    return pw::CreateWindowExW(0, cls, u"", pw::WS_CHILD | pw::WS_VISIBLE | style, 20, 30, 120, 100, c->window(),
                               reinterpret_cast<pw::HMENU>(static_cast<std::intptr_t>(id)), tk_Instance(), nullptr);
  }
};

TEST_F(CanvasPartsTest, APaletteChangeRedrawsEveryCanvasOfTheMainFrame) {
  CanvasView* upper = tk_CreateCanvas(frame, 0, 0, -1);
  CanvasView* lower = tk_CreateSplitter(upper, 150, 0);
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(pw::SendMessageW(frame->window(), pw::WM_QUERYNEWPALETTE, 0, 0), 1);
  // Creating the canvases and the query before may have logged events; the counts below must hold
  // those of the palette change alone.
  log.events.clear();
  pw::SendMessageW(frame->window(), pw::WM_PALETTECHANGED, 0, 0);
  std::vector<Seen> sizes = Of(TK_RESIZE), paints = Of(TK_EXPOSE);
  // Two canvases, so two events of each kind; a size event carries the width in x and the height
  // in y.
  ASSERT_EQ(sizes.size(), 2u);
  ASSERT_EQ(paints.size(), 2u);
  pw::RECT r;
  pw::GetClientRect(upper->window(), &r);
  EXPECT_EQ(sizes[0].x, r.right);
  EXPECT_EQ(sizes[0].y, r.bottom);
  EXPECT_EQ(paints[0].detail, r.right);
  EXPECT_EQ(log.events[0].kind, TK_RESIZE) << "the size comes before the paint";
  // Another frame's canvases are not the main frame's.
  FrameWindow* other = tk_CreateDocumentWindow(frame, WString("Other"), 300, 200, TK_FRAME_OWNED);
  tk_CreateCanvas(other, 0, 0, -1);
  // Cleared again, so that what the new canvas logged at creation does not count.
  log.events.clear();
  pw::SendMessageW(other->window(), pw::WM_PALETTECHANGED, 0, 0);
  EXPECT_TRUE(log.events.empty());
  tk_DestroyFrame(other);
}

// A canvas asked to paint again in part is told which part: the program
// paints that rectangle, not the whole window.
TEST_F(CanvasPartsTest, APaintReportsTheDamagedRectangle) {
  CanvasView* canvas = tk_CreateCanvas(frame, 0, 0, -1);
  // A new window may still be waiting for its first full paint. It is done here, or it would join
  // the first case's rectangle and report the whole window.
  pw::UpdateWindow(canvas->window());
  pw::RECT client;
  pw::GetClientRect(canvas->window(), &client);
  struct Case {
    pw::RECT damaged;
    pw::RECT reported;
  };
  const Case cases[] = {
      {{10, 20, 40, 60}, {10, 20, 40, 60}},
      // Two invalidations before the paint: the rectangle holding both.
      {{5, 5, 15, 15}, {5, 5, 40, 60}},
      // Past the window's edge: the part inside it.
      {{client.right - 10, 0, client.right + 50, 10}, {client.right - 10, 0, client.right, 10}},
  };
  // The loop must take the cases by reference: the second case is recognised by its address, which
  // a copy would not share.
  for (const Case& c : cases) {
    pw::InvalidateRect(canvas->window(), &c.damaged, pw::FALSE);
    // Joins {5, 5, 15, 15} with {10, 20, 40, 60}. The smallest rectangle around both is {5, 5, 40,
    // 60}, so the paint reports a width of 35 and a height of 55.
    if (&c == &cases[1]) pw::InvalidateRect(canvas->window(), &cases[0].damaged, pw::FALSE);
    log.events.clear();
    pw::UpdateWindow(canvas->window());
    std::vector<Seen> paints = Of(TK_EXPOSE);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].x, c.reported.left);
    EXPECT_EQ(paints[0].y, c.reported.top);
    // An expose event carries the corner in x and y, the width in detail and the height in value:
    // 30 and 40 for the first case.
    EXPECT_EQ(paints[0].detail, c.reported.right - c.reported.left);
    EXPECT_EQ(paints[0].value, c.reported.bottom - c.reported.top);
  }
}

TEST_F(CanvasPartsTest, AValueChosenInADropDownListIsReportedAndTheFocusGoesBack) {
  CanvasView* canvas = tk_CreateCanvas(frame, TK_MASK_KEYS | TK_MASK_PRESS, 0, -1);
  pw::HWND box = Control(canvas, u"combobox", pw::CBS_DROPDOWNLIST, 42);
  for (const char16_t* row : {u"red", u"green"})
    pw::SendMessageW(box, pw::CB_ADDSTRING, 0, reinterpret_cast<pw::LPARAM>(row));
  auto list = std::make_unique<DropDownList>(box, nullptr, canvas, nullptr);
  // The canvas gets the focus first, since that is where it must return after the choice.
  pw::SetFocus(canvas->window());
  log.events.clear();
  // F4 opens the list, Down moves from no selection to the first row, "red", and Return chooses
  // it.
  Run({{10, [box] { pw::SetFocus(box); }},
       {10, [] { in::Key(pw::VK_F4); }},
       {10, [] { in::Key(pw::VK_DOWN); }},
       {10, [] { in::Key(pw::VK_RETURN); }}});
  // The drop-down opening, the selection moving, then the choice: each
  // value is 28 with the identifier, then 480 at the control's corner + 1.
  std::vector<int> details;
  for (const Seen& s : Of(TK_KEY)) details.push_back(s.detail);
  EXPECT_EQ(details, (std::vector<int>{481, 480, 480}));
  // The control was made at (20, 30), so its corner plus one is (21, 31).
  EXPECT_EQ(Of(TK_KEY).back().x, 21);
  EXPECT_EQ(Of(TK_KEY).back().y, 31);
  // Two changes against three key events: opening the list reports no value, only the move and the
  // choice do.
  ASSERT_EQ(Of(TK_TEXT_CHANGED).size(), 2u);
  EXPECT_EQ(Of(TK_TEXT_CHANGED).at(1).detail, 42);
  EXPECT_EQ(std::u16string(list->text().View()), u"red");
  EXPECT_EQ(pw::GetFocus(), canvas->window()) << "the focus is back where it was before the list";
  // The wrapper goes while its window still exists; the window is destroyed after it.
  list.reset();
  pw::DestroyWindow(box);
}

TEST_F(CanvasPartsTest, TypingInAnEditFieldOnTheCanvasReportsEachChange) {
  CanvasView* canvas = tk_CreateCanvas(frame, 0, 0, -1);
  pw::HWND edit = Control(canvas, u"edit", 0, 7);
  auto field = std::make_unique<EditField>(edit, nullptr, canvas, nullptr);
  log.events.clear();
  Run({{10, [edit] { pw::SetFocus(edit); }}, {10, [] { in::Key('A'); }}, {10, [] { in::Key('B'); }}});
  // Two letters give two changes and two key events; taking the focus adds none.
  EXPECT_EQ(Of(TK_TEXT_CHANGED).size(), 2u);
  std::vector<Seen> keys = Of(TK_KEY);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1].detail, 480);
  field.reset();
  pw::DestroyWindow(edit);
}

TEST_F(CanvasPartsTest, TheBackingCanvasKeepsItsImageAcrossSizes) {
  CanvasView* canvas = tk_CreateCanvas(frame, 0, 0, 100);
  CanvasView* backing = canvas->AttachBacking();
  ASSERT_NE(backing, nullptr);
  EXPECT_EQ(backing->kind, 2);
  pw::RECT r;
  pw::GetWindowRect(canvas->window(), &r);
  int width = r.right - r.left, height = r.bottom - r.top;
  pw::HDC dc = tk_BeginDrawing(backing);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(pw::GetPixel(dc, width - 1, height - 1), pw::RGB(255, 255, 255)) << "made white";
  // One pixel past the last column is outside the bitmap, which proves that it is no wider than
  // the canvas.
  EXPECT_EQ(pw::GetPixel(dc, width, height - 1), pw::CLR_INVALID) << "the canvas's size";
  tk_SetFillColor(backing, 0);
  // Fill colour 0 comes out black. The square covers the corner up to about 9, so (5, 5) lies
  // inside it and (20, 20) outside.
  tk_DrawRectangle(backing, 0, 0, 9, 9, 2);
  tk_FlushDrawing();
  EXPECT_EQ(tk_BeginDrawing(backing), dc) << "a memory context is kept, not given back";
  // A taller canvas: a new bitmap with the old image in its top-left corner.
  canvas->Move(Rect{0, 0, width, height + 60});
  pw::GetWindowRect(canvas->window(), &r);
  ASSERT_EQ(r.bottom - r.top, height + 60);
  // The context is fetched again after the resize, since the drawing now goes to a new bitmap.
  dc = tk_BeginDrawing(backing);
  EXPECT_EQ(pw::GetPixel(dc, 5, 5), pw::RGB(0, 0, 0));
  // This point lies in the strip of 60 rows that the resize added, which must start white like the
  // rest.
  EXPECT_EQ(pw::GetPixel(dc, 5, height + 50), pw::RGB(255, 255, 255));
  EXPECT_EQ(pw::GetPixel(dc, 20, 20), pw::RGB(255, 255, 255));
  tk_FlushDrawing();
}


TEST_F(CanvasPartsTest, OwnerDrawnItemsOnACanvasDrawIntoThePrintingContextWhenSet) {
  CanvasView* canvas = tk_CreateCanvas(frame, 0, 0, -1);
  pw::HWND box = Control(canvas, u"listbox", pw::LBS_OWNERDRAWFIXED | pw::LBS_HASSTRINGS, 9);
  auto list = std::make_unique<ListBoxControl>(box, nullptr, canvas, nullptr, 0);
  ASSERT_GE(tk_ListAddRow(list.get(), WString("row")), 0);
  // Two white pages: the screen's and the printer's.
  pw::HBITMAP bitmaps[2];
  pw::MemoryDC pages[2];
  std::unique_ptr<pw::Selection> selections[2];
  {
    // The screen context is needed only while the pages are made, and the block gives it back at
    // its end.
    pw::WindowDC screen(canvas->window());
    for (int i = 0; i < 2; ++i) {
      pages[i] = pw::MemoryDC(screen);
      // The bitmap is made to match the screen: a fresh memory context holds a one-colour bitmap,
      // and matching that would give a monochrome page.
      bitmaps[i] = pw::CreateCompatibleBitmap(screen, 60, 20);
      selections[i] = std::make_unique<pw::Selection>(pages[i], bitmaps[i]);
      pw::PatBlt(pages[i], 0, 0, 60, 20, pw::WHITENESS);
    }
  }
  pw::DRAWITEMSTRUCT item;
  item.itemAction = pw::ODA_DRAWENTIRE;
  item.itemState = pw::ODS_SELECTED;  // a selected row is drawn inverted: black
  item.hwndItem = box;
  item.rcItem = pw::RECT{0, 0, 50, 16};
  item.itemData = static_cast<pw::UINT_PTR>(pw::SendMessageW(box, pw::LB_GETITEMDATA, 0, 0));
  // The message names the first page, while the printing context set next is the second; the
  // pixels show which of them was drawn on.
  item.hDC = pages[0];
  tk_SetPrintingDC(pages[1]);
  EXPECT_EQ(pw::SendMessageW(canvas->window(), pw::WM_DRAWITEM, 9, reinterpret_cast<pw::LPARAM>(&item)), 1);
  // The point (45, 8) is inside the 50 by 16 item and near its right end.
  EXPECT_EQ(pw::GetPixel(pages[0], 45, 8), pw::RGB(255, 255, 255)) << "the screen's page is left alone";
  EXPECT_EQ(pw::GetPixel(pages[1], 45, 8), pw::RGB(0, 0, 0));
  // The printing context is shared state, so it must be cleared before the page goes away, or
  // later items would be drawn into it.
  tk_SetPrintingDC(nullptr);
  pw::SendMessageW(canvas->window(), pw::WM_DRAWITEM, 9, reinterpret_cast<pw::LPARAM>(&item));
  EXPECT_EQ(pw::GetPixel(pages[0], 45, 8), pw::RGB(0, 0, 0)) << "without printing, the given context";
  for (int i = 0; i < 2; ++i) {
    // The order matters: a bitmap cannot be deleted while it is selected, so the selection ends
    // first, then the context goes, then the bitmap.
    selections[i].reset();
    pages[i] = pw::MemoryDC();
    pw::DeleteObject(bitmaps[i]);
  }
  list.reset();
  pw::DestroyWindow(box);
}

}  // namespace
