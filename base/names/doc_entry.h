// One entry of a document: the unit that line readers deliver, entry handlers
// filter and line writers store.
//
// A document in one of the line formats (flat, release 5, release 6) is a
// sequence of entries, one a line. Content entries carry text; a begin entry
// opens a nested block and is itself text; an end entry closes the innermost
// block. An entry of an embedded-object class names the local file that holds
// the object's bytes. The caller owns the record; `Reset` makes it ready for
// the next entry.
#pragma once

#include <string>
#include <string_view>

// Entry kinds.
enum : int {
  ENTRY_CONTENT = 0,
  ENTRY_BEGIN = 1,
  ENTRY_END = 2,
};

// Entry classes: 7 is ordinary text; the others are embedded objects, of
// which class 26 carries binary information in release-6 documents.
enum : int {
  ENTRY_CLASS_TABLE = 4,
  ENTRY_CLASS_TEXT = 7,
  ENTRY_CLASS_23 = 23,
  ENTRY_CLASS_24 = 24,
  ENTRY_CLASS_25 = 25,
  ENTRY_CLASS_BINARY = 26,
};

struct DocEntry {
  // Internal text: 8-bit Latin-1 in which ESC (27), GS (29) and US (31) carry
  // markup; a literal one of them is written ESC 'x' and ' ', '$' or '%'.
  std::string text;
  int kind = ENTRY_CONTENT;
  int code = 27;  // 3, 27 or 28
  int entry_class = ENTRY_CLASS_TEXT;
  int expandable = 0;   // a keyword entry that opens a block
  int second_flag = 0;  // carried through release-6 files unchanged
  std::string binary_file;  // local file holding an embedded object's bytes
  int binary_kind = 2;      // 0, 1 or 2
  int binary_follows = 0;   // set while a class-26 entry's bytes are pending

  // Empty text, content kind, code 27, class 7, no flags, no binary file,
  // binary kind 2.
  // Keeps the capacity of the texts, so that a reader reusing one entry for
  // a whole document does not allocate per line.
  void Reset() {
    text.clear();
    kind = ENTRY_CONTENT;
    code = 27;
    entry_class = ENTRY_CLASS_TEXT;
    expandable = 0;
    second_flag = 0;
    binary_file.clear();
    binary_kind = 2;
    binary_follows = 0;
  }

  // 1 for a content entry of class 7 and for any entry of class 4 or 25.
  int IsText() const {
    if (entry_class == ENTRY_CLASS_TABLE || entry_class == ENTRY_CLASS_25) return 1;
    return (kind == ENTRY_CONTENT && entry_class == ENTRY_CLASS_TEXT) ? 1 : 0;
  }

  void GetText(std::string& out) const { out = text; }

  // Answers the length of the text plus one (room with its terminator).
  int SetText(std::string_view value) {
    text.assign(value);
    return static_cast<int>(text.size()) + 1;
  }
};
