/*
 * Gathers one line per item of a view's tree and rewrites the dump file from the lines kept for
 * all views. Each call replaces only its own view's entry in a static map, then writes the whole
 * map out, so views laid out earlier keep their lines.
 */
#include "client/views/item_dump.h"

#include <map>
#include <string>
#include <vector>

#include "base/sys/files/file_io.h"
#include "base/sys/files/file_replace.h"
#include "base/sys/sys_env.h"
#include "base/text/message.h"
#include "client/items/item_tree.h"
#include "platform/core/window.h"
#include "toolkit/frames/tk_canvas.h"

namespace {

// The last dump of each view, by view name.
std::map<std::string, std::vector<std::string>, std::less<>>& Dumps() {
  static std::map<std::string, std::vector<std::string>, std::less<>> dumps;
  return dumps;
}

// The first bit that matches wins; an item matching none gives 0 and is still dumped.
int KindOf(const TreeItem& item) {
  for (int bit : {KIND_PRODUCT, KIND_PRODUCT_REF, KIND_DOCUMENT, KIND_VERSION, KIND_ALIAS, KIND_DOCVERS, KIND_SPACER,
                  KIND_TAG}) {
    if (item.IsKind(bit)) return bit;
  }
  return 0;
}

}  // namespace

void itemdump_Write(std::string_view view_name, TreeItem* tree, const ScrollRecord& scroll, CanvasView* canvas) {
  std::string file;
  if (env_Get("SORVELAIN_ITEM_DUMP", file) == 0 || file.empty()) return;
  pw::POINT origin{0, 0};
  // Shifts window coordinates to the screen: a box left of 12 in a window at 300 is written as
  // 312. Without a window the origin stays 0,0.
  if (canvas != nullptr && canvas->window() != nullptr) pw::ClientToScreen(canvas->window(), &origin);
  std::vector<std::string> lines;
  itemtree_FullWalk(tree, [&](TreeItem& item) {
    const int kind = KindOf(item);
    if (kind == KIND_SPACER) return;
    const Rect box = item.WindowOuter(scroll);
    std::string name = item.GetName();
    if (kind & KIND_ANY_PRODUCT) name = item.GetText(SLOT_PRODUCT);
    if (kind == KIND_TAG) name = item.GetText(SLOT_LABEL);
    lines.push_back(msg_Format("%.*s %x %d %d %d %d %s", static_cast<int>(view_name.size()), view_name.data(), kind,
                        box.left + origin.x, box.top + origin.y, box.right + origin.x, box.bottom + origin.y,
                        name));
  });
  // Stored before the file is opened, so if writing fails the next layout of another view still
  // writes these lines.
  Dumps()[std::string(view_name)] = std::move(lines);
  FileReplacement out;
  // The dump is output: /dev/null or a terminal takes it in place.
  out.WritesOutput();
  if (out.Open(file) != 0) return;
  out.SkipSync();
  for (const auto& [name, view_lines] : Dumps())
    for (const std::string& line : view_lines)
      if (rafcc_Write(out.File(), line) != 0) return;
  out.Commit();
}

void itemdump_ResetForTests() { Dumps().clear(); }
