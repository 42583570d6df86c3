/*
 * Pulls entries through a chain of handlers, each asking the one below until it has something to
 * deliver. Blocks are followed by counting begin and end entries, and entry_SkipBlock is the
 * shared way to drop one whose begin entry was just read. Handlers over the same source consume it
 * together, so entries that one drops are gone for whoever reads that source afterwards.
 */
#include "base/names/entry_readers.h"

#include "base/names/entry_directive.h"
#include "base/names/line_entry_io.h"
#include "base/names/logical_names.h"
#include "base/text/cstr.h"
#include "base/text/message.h"

int entry_SkipBlock(EntryHandler& source, int stop_kind) {
  int depth = 0;
  DocEntry entry;
  EntryDirective directive;
  for (;;) {
    entry.Reset();
    if (int rc = source.NextEntry(entry)) return rc;
    // Tested before the depth changes and only at depth 0, so a stop directive inside a nested
    // block does not end the run.
    if (stop_kind != 0 && depth == 0 && directive.Parse(entry.text) == stop_kind) return 0;
    if (entry.kind == ENTRY_BEGIN) {
      ++depth;
    } else if (entry.kind == ENTRY_END) {
      // Depth 0 is inside the block whose begin entry the caller has read, so the end entry that
      // takes it to -1 closes that block.
      if (--depth < 0) return 0;
    }
  }
}

int LineEntrySource::NextEntry(DocEntry& entry) {
  entry.Reset();
  return reader_->Next(entry);
}

int entry_SkipLineBlock(LineEntryReader& reader, int stop_kind) {
  LineEntrySource source(reader);
  return entry_SkipBlock(source, stop_kind);
}

int KeywordBlockReader::Find(EntryHandler& source, std::string_view keyword, std::string& message) {
  source_ = &source;
  // Stands for the begin entry that Find consumes. With an empty keyword nothing is consumed, so a
  // balanced document keeps the depth at 1 or more and runs to the source's own end.
  depth_ = 1;
  found_ = 0;
  if (keyword.empty()) return 0;
  std::string key(keyword);
  cstr_ToUpper(key);
  DocEntry entry;
  for (;;) {
    entry.Reset();
    if (int rc = source.NextEntry(entry)) {
      message = "Entry not found! Key word: " + key;
      msg_Report(message, MSG_ERROR);
      return rc;
    }
    if (!entry.expandable) continue;
    std::string text = entry.text;
    if (cstr_ToUpper(text).find(key) == std::string::npos) continue;
    if (entry.kind != ENTRY_BEGIN) {
      message = "Entry line lacks expansion! Key word: " + key;
      msg_Report(message, MSG_ERROR);
      return -1;
    }
    found_ = 1;
    return 0;
  }
}

int KeywordBlockReader::NextEntry(DocEntry& entry) {
  if (depth_ <= 0 || source_ == nullptr) return -2;
  if (int rc = source_->NextEntry(entry)) return rc;
  if (entry.kind == ENTRY_BEGIN)
    ++depth_;
  else if (entry.kind == ENTRY_END)
    --depth_;
  // The end entry that closes the selected block is not delivered.
  return depth_ == 0 ? -2 : 0;
}

int ConditionalReader::NextEntry(DocEntry& entry) {
  if (source_ == nullptr || names_ == nullptr) return -2;
  EntryDirective directive;
  for (;;) {
    if (int rc = source_->NextEntry(entry)) return rc;
    bool defined = false;
    bool dropped = false;
    for (;;) {
      // Parsed again after each erase, so a directive at the very front of the remaining text is
      // carried out too.
      directive.Parse(entry.text);
      if (directive.kind == DIRECTIVE_IF && directive.expression) {
        if (names_->EvalCondition(*directive.expression)) {
          entry.text.erase(0, directive.end);
          continue;
        }
        // The false condition covers the whole block; without the skip its entries would arrive
        // without their begin entry.
        if (entry.kind == ENTRY_BEGIN) {
          if (int rc = entry_SkipBlock(*source_, 0)) return rc;
        }
        dropped = true;
        break;
      }
      if (directive.kind == DIRECTIVE_DEFINE && directive.expression &&
          names_->DefineVariable(directive.name, *directive.expression, 0) == 0) {
        entry.text.erase(0, directive.end);
        defined = true;
        continue;
      }
      break;
    }
    if (dropped) continue;
    // A line that held only definitions has done its work; a begin entry
    // still opens its block.
    if (defined && entry.kind != ENTRY_BEGIN) continue;
    return 0;
  }
}

int CommentFilter::NextEntry(DocEntry& entry) {
  EntryDirective directive;
  for (;;) {
    if (int rc = source_->NextEntry(entry)) return rc;
    int kind = directive.Parse(entry.text);
    if (kind == DIRECTIVE_COMMENT || kind == DIRECTIVE_NOTE) {
      if (entry.kind == ENTRY_BEGIN) {
        if (int rc = entry_SkipBlock(*source_, 0)) return rc;
      }
      continue;
    }
    if (kind == DIRECTIVE_COMMENT_BEGIN) {
      if (int rc = entry_SkipBlock(*source_, DIRECTIVE_COMMENT_END)) return rc;
      continue;
    }
    return 0;
  }
}

int EntryLineAdapter::ReadLine(std::string& line) {
  for (;;) {
    entry_.Reset();
    if (int rc = source_->NextEntry(entry_)) return rc;
    if (entry_.kind == ENTRY_END || !entry_.IsText()) continue;
    line = entry_.text;
    // IsText turns down begin entries of class 7, whose contents are therefore read on as lines;
    // one of class 4 or 25 gets here and has its block skipped. If the data ends during the skip,
    // this line is still delivered.
    if (entry_.kind == ENTRY_BEGIN) {
      if (int rc = entry_SkipBlock(*source_, 0); rc != 0 && rc != -2) return rc;
    }
    return 0;
  }
}

int DirectiveLineFilter::ReadLine(std::string& line) {
  for (;;) {
    if (int rc = source_->ReadLine(line)) return rc;
    if (line.empty() || line.front() != '%') return 0;
  }
}
