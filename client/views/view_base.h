// ViewBase: what the product view and the version view share. A view is a
// scrollable drawing of an item tree inside a toolkit canvas; it owns the
// tree, the scroll position, its painter, the incremental-matching text and
// the drag record, and it turns canvas input (through its ViewInput) into
// selection changes and view operations.
//
// Life of a view: constructed by the coordinator with nothing attached
// (scroll units 1); Attach gives it its canvas, the coordinator, the view
// font and scroll bars (units 32); the coordinator's Start fills it
// (Rebuild); input, refreshes and script requests change it while the
// message loop runs; Detach frees the tree, the caches and the font, and
// the coordinator deletes it.
//
// Coordinates: items keep tree coordinates; the canvas shows them less the
// scroll offset. Everything the script must hear goes through the
// coordinator; a view never calls the script itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/items/item_columns.h"
#include "client/items/tree_item.h"
#include "client/paint/view_painter.h"

class CanvasView;
class ViewCoordinator;
class ViewModel;
struct ToolkitFont;

// What a view remembers across a rebuild of its tree: the paths of the
// selected and opened items and the scroll position.
class ViewState {
 public:
  virtual ~ViewState() = default;
  // Gives the remembered bits back to the items of the tree that the paths
  // still name.
  virtual void Restore(TreeItem* tree) = 0;
  ScrollRecord scroll;
};

// The drag in progress: the dragged items (not owned: members of the
// view's tree), the current drop target and the last pointer position.
// A drag that started in the view (own) keeps its items from the start to
// its end; a drag from elsewhere passing over the view keeps the items that
// were selected before it came, to give their selection back.
struct DragRecord {
  std::vector<TreeItem*> items;
  TreeItem* target = nullptr;
  bool dragging = false;
  bool own = false;
  // A drop on the view was taken (its selection is the drop's now).
  bool taken = false;
  int keys = 0;
  int x = -100;
  int y = -100;
  // The last drop question and its answer, so that the script is asked
  // once per item and key state.
  TreeItem* asked = nullptr;
  int asked_keys = 0;
  int asked_answer = 0;
  void Reset() { *this = DragRecord{}; }
};

// A list of names dropped from elsewhere, from its first name to its last:
// the item it went on, found once at the drop point (what the script does
// with one name lays the tree out anew, so the point may name another item
// or none a name later), and what became of its names.
struct DropList {
  bool active = false;
  bool looked = false;
  // The item that took the list (0: none): by id, and by path for when a
  // rebuild made it anew.
  std::uint64_t target = 0;
  int kind = 0;
  std::string path;
  // The names not taken, each with the reason it was not ("" when none is
  // known); the first reason a refusal gave; the reason of the name being
  // answered; and the toolkit's own refusals of names that never came.
  std::vector<std::pair<std::string, std::string>> not_taken;
  std::string reason;
  std::string pending;
  std::string refused_before;
  // Why the item at the point refused the list, for each of its names.
  std::string refused_here;
};

// Makes the items the list, in their order, in one pass (the list was
// empty).
void view_LinkInOrder(std::unique_ptr<TreeItem>& head, std::vector<std::unique_ptr<TreeItem>> items);

class ViewBase {
 public:
  // The longest search text; a longer one ends the matching.
  static constexpr std::size_t kMaxSearch = 89;

  ViewBase();
  virtual ~ViewBase();
  ViewBase(const ViewBase&) = delete;
  ViewBase& operator=(const ViewBase&) = delete;

  // The operations each view gives its own meaning.
  virtual void Layout() {}
  virtual void ScrollTo(TreeItem*, int /*centre*/) {}
  virtual void NotifySelection() {}
  virtual void NotifyIfChanged(int changed) {
    if (changed != 0) NotifySelection();
  }
  virtual void ShowMessage(const std::string&) {}
  // A message about the store or what the user asked for: in the footer
  // and in the log (the same message again in a row is logged once, as a
  // refresh may say it each time).
  void Inform(const std::string& text);
  virtual int ValidateDrop(TreeItem*, int /*keys*/) { return 0; }
  // 0 for an item that no drop can go on, whatever is dragged: a drag over
  // it is answered so, before any drop.
  virtual int TakesDrops(TreeItem*) { return 1; }
  virtual int ValidateDrag() { return 0; }
  virtual int InternalDrop(TreeItem*, TreeItem*) { return 0; }
  // 1 when the code was used.
  virtual int KeyCommand(int) { return 0; }
  // 0, or -1 when the canvas or the font is missing.
  virtual int Attach(CanvasView* canvas, CanvasView* graphics, ViewCoordinator* coordinator, int step_x,
                     int step_y);
  virtual void Detach();
  virtual void Rebuild() {}
  virtual void Click(int, int) {}
  virtual void ModifiedClick(int x, int y) { ToggleSelect(x, y); }
  virtual int MiddleClick(int, int) { return 1; }
  virtual void ContextMenu(int, int) {}
  virtual void DoubleClick(int, int) {}
  virtual int OtherClick(int, int) { return 0; }
  virtual void ToggleSelect(int, int) {}
  // 1 when anything changed on disk and the view showed it.
  virtual int Refresh() { return 0; }
  virtual void FlushIconCache() { painter_.FlushCaches(); }
  virtual std::unique_ptr<ViewState> SaveState() { return nullptr; }
  virtual void Reload(ViewState*) {}
  virtual void DragEnded() { FinishDrag(); }
  virtual void DropEnded() { FinishDrag(); }

  // What a drag of the view's selection gives (drag_conversion.cpp). Each
  // takes the 1-based index into the dragged items (the selected items when
  // the view runs no drag of its own) and answers "" (or 0) when the item
  // is missing or of another kind.
  virtual std::string WorkingFile(int index);
  virtual std::string DocumentName(int index);
  virtual std::string DocumentIdentity(int) { return {}; }
  virtual std::string ProductIdentity(int) { return {}; }
  virtual std::string VersionIdentity(int) { return {}; }
  virtual std::string AliasIdentity(int) { return {}; }
  virtual std::string FileTypeName(int index);
  // The whole file: 0, or -1 (reported) when it cannot be read as long as
  // FileSize says it is.
  virtual int ReadFile(int index, std::vector<unsigned char>& bytes);
  virtual std::int64_t FileSize(int index);

  // Drop feedback (drop_feedback.cpp): a drag entering, moving over and
  // leaving the view; keys are the MK_ bits.
  void DragEnter(int x, int y, int keys);
  void DragOver(int x, int y, int keys);
  void DragLeave();
  // 1 when a drop at the point would be taken by the item there.
  int AcceptsDropAt(int x, int y);
  // Another program dropped at the point; its values come later. The item
  // there now is the one they go to (found again by its path after a
  // rebuild), whatever the view shows at the point when they come.
  void NoteDropComing(int x, int y);
  // The drop is over: the note goes.
  void ForgetDropComing() { drop_coming_ = DropComing{}; }
  // A drop from elsewhere that the point refused as the drag passed, of
  // values of the target: 1 when the reason is known from the item there
  // alone (kept for the drop's end, as RefuseDrop's), 0 when it depends on
  // the values.
  int RefuseDropAt(int x, int y, std::string_view target);
  // The drop of the view's own drag inside the view: 1 when taken (the
  // dragged items go onto the item at the point, when it accepts them).
  int DropInside(int x, int y);
  // A file dropped from elsewhere onto the item at the point (drop_targets.cpp):
  // 0, or -1 when the item refuses it.
  int DropFile(const std::string& path, const std::string& name, int x, int y);
  // A document identity dropped: its file is dropped as DropFile's. -1 when
  // the item refuses it or the identity names no document with a file.
  // `carried_file`: the file the drag offered with the identity, taken
  // instead when the identity names no document with a file here (a
  // document of another database).
  int DropDocument(const std::string& identity, const std::string& name, int x, int y,
                   const std::string& carried_file = "");
  // A list of names dropped at one point begins and ends: its names go on
  // the item at the point as it was when the list came, and at its end the
  // foot line (when the drop ends) says how many were taken and which were
  // not. A list of one name leaves the foot line to what that name did.
  void BeginDropList();
  void EndDropList(std::size_t offered, std::size_t taken);
  // The toolkit's reason for names of the list it never handed on (when
  // no list is open, the reason the drop was not taken, shown at its end).
  void NoteDropRefusal(const std::string& text);
  // A name of the dropped list that the source sent in a form that names
  // nothing here: one not taken, with why.
  void NoteLeftOut(const std::string& name, const std::string& why);

  // Lays out, brings the item into view without centring, updates the
  // scroll bars and repaints the whole window.
  void Relayout(TreeItem* item);
  // Repaints a rectangle of the window (width 0: the whole window).
  void Repaint(int x, int y, int width, int height);
  void RepaintItem(TreeItem* item);
  // Moves the view by dx, dy pixels: a move smaller than the window scrolls
  // the contents and paints the strip that came free.
  void ScrollBy(int dx, int dy);
  void UpdateScrollBars();
  void ReadWindowSize();
  void ClearSearch();
  void BusyCursor(int on);
  // Clears every selected bit; 1 when anything was selected.
  int DeselectAll();
  // The items of the kinds with the selected bit, in walk order.
  void CollectSelected(int mask, std::vector<TreeItem*>& out) const;
  void CollectDragged(int mask, std::vector<TreeItem*>& out) const;
  int CountSelected(int mask) const;
  // The item under a window point, or none.
  TreeItem* ItemAt(int x, int y) const;
  // A click's new selection: the search ends, only the item (when there is
  // one and it may be selected) is selected, drawn, and told.
  void SelectOnly(TreeItem* item);
  // A toggle click: flips a selectable item's selected bit, draws it, tells.
  void ToggleItem(TreeItem* item);

  // Keys: the matching, key commands and key scrolling.
  void KeyPressed(int code);
  void TypeChar(int c);
  // A held press on a selected item: collects the selection and asks the
  // script whether it may be dragged; 1 when the drag starts.
  int BeginDrag(int x, int y);
  // The refresh-hold bit the view sets while a drag runs in or over it.
  int HoldBit() const { return hold_bit_; }

  // The collecting walk: each item, then its children; then its document
  // version, else its aliases, and neither when it has tags.
  static void CollectWalk(TreeItem* list, const std::function<void(TreeItem&)>& visit);

  TreeItem* root() const { return root_.get(); }
  std::unique_ptr<TreeItem>& root_head() { return root_; }
  ScrollRecord& scroll() { return scroll_; }
  ViewPainter& painter() { return painter_; }
  CanvasView* canvas() const { return canvas_; }
  ViewCoordinator* coordinator() const { return coordinator_; }
  // What the view shows comes from here: the coordinator's model, or one
  // over the store for a view on its own.
  ViewModel& Model() const;
  const std::string& SearchText() const { return search_; }
  int content_width() const { return content_width_; }
  int content_height() const { return content_height_; }
  int window_width() const { return window_width_; }
  int window_height() const { return window_height_; }
  int step_x() const { return step_x_; }
  int step_y() const { return step_y_; }
  int char_width() const { return char_width_; }
  int line_height() const { return line_height_; }
  DragRecord& drag() { return drag_; }
  const ColumnIndex& columns() const { return columns_; }
  // Writes every item's kind, name and screen box to the item dump file
  // (SORVELAIN_ITEM_DUMP) under the view's name; nothing without it.
  void DumpItems(std::string_view view_name);
  // The same under the view's own name: after the window moved or changed
  // its size, the screen boxes of the last dump are stale.
  void DumpItems() { DumpItems(view_name_); }

 protected:
  // The items a drag's conversions read: the dragged ones of the view's
  // own drag, else the selected ones; index 1-based.
  TreeItem* ConvertedItem(int index) const;
  // The kind of the items whose file a drag gives.
  virtual int FileKinds() const { return 0; }
  // Ends the view's part in a drag: a drag from elsewhere whose drop was not
  // taken gives the selection back; the record goes and the refresh runs
  // again. 1 when there was a drag (the coordinator's end operations are
  // due).
  int FinishDrag();
  // Every item loses the selected bit, the remembered items get it back.
  void RestoreSelection();
  // The item at the point takes a drop from elsewhere: it must accept it,
  // then it alone is selected. The item, or none when it refuses.
  TreeItem* TakeDropAt(int x, int y);
  // The item a drop from elsewhere at the point goes to: the one noted
  // when it was dropped (NoteDropComing), else the one at the point.
  TreeItem* DropItemAt(int x, int y);
  // TakeDropAt for a name of a drop: within a list, the item the list's
  // first name found (none when it is gone or refused the list).
  TreeItem* DropTargetAt(int x, int y);
  // A name's answer, kept for the list's end: 0, or -1 (named as not taken).
  int Counted(const std::string& name, int answer);
  // -1 for a name whose list's item is gone, with that reason.
  int GoneTarget();
  // The file of a drop goes to the coordinator for the item: 0, or -1 with
  // the reason when the item may not take it.
  virtual int FileDropped(const std::string&, const std::string&, TreeItem*, std::string*) { return -1; }
  // Why an item that takes no drop at all (TakesDrops 0) refuses one of
  // values of the target: "" when only the values could tell.
  virtual std::string TakesNoDrop(TreeItem*, std::string_view /*target*/) { return {}; }
  // 1 when the item accepts a drop from elsewhere with the key state of the
  // drag's last move (what its feedback showed).
  int AcceptedFromElsewhere(TreeItem* item);
  // A drop from elsewhere that was not taken: the reason waits for the
  // drop's end (whose foot message is empty) to be shown in the foot line.
  int RefuseDrop(std::string why);
  void ShowDropRefusal();
  int AcceptsDrop(TreeItem* item, int keys);
  int OffersDrop(TreeItem* item, int keys);
  void AutoScroll(int x, int y);
  void Hold(bool on);
  // Centres the item in the window (clamped to the content and rounded down
  // to the scroll unit); the product and version views share it.
  void CentreOn(TreeItem* item);
  // Sets the content size and, when the dump file is asked for, dumps.
  void SetContentSize(int width, int height);
  // Code 13: everything deselected, the search text and the foot line
  // emptied.
  void EndMatching();
  // Matches the search text against every item (busy state already on;
  // this ends it) and tells when the selection changed.
  void Match(const std::vector<TreeItem*>& selected_before);
  // The selectable kinds that count for the matching.
  static constexpr int kMatchKinds = 0x1F;

  ScrollRecord scroll_;
  std::unique_ptr<TreeItem> root_;
  // Where the layout put its runs of columns, for paints (a view whose
  // layout fills none paints by the full walk).
  ColumnIndex columns_;
  int content_width_ = 0;
  int content_height_ = 0;
  int window_width_ = 0;
  int window_height_ = 0;
  int step_y_ = 1;
  int step_x_ = 1;
  int char_width_ = 0;
  int line_height_ = 0;
  CanvasView* canvas_ = nullptr;
  CanvasView* graphics_ = nullptr;
  std::unique_ptr<ToolkitFont> font_;
  std::string search_;
  int pattern_closed_ = 0;
  DragRecord drag_;
  std::string drop_refusal_;
  DropList drop_list_;
  // A drop whose values are on their way: its point, and the item there
  // then (by id, and by kind and path).
  struct DropComing {
    bool noted = false;
    int x = 0, y = 0;
    std::uint64_t target = 0;
    int kind = 0;
    std::string path;
  } drop_coming_;
  // The lines a list's end leaves for the log: the tally and every name
  // not taken with its reason (the foot line names the first few).
  std::vector<std::string> drop_log_;
  ViewCoordinator* coordinator_ = nullptr;
  ViewPainter painter_;
  const char* view_name_ = "view";
  int hold_bit_ = 0;
  std::string last_logged_;
};
