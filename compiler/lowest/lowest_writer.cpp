/*
 * Turns a document into a flat text and moves what that text does not show into numbered blocks of
 * a second file. Run stages both outputs; ConvertDocument pulls entries from a source and hands
 * them one by one to ConvertEntry, and an include comes back into ConvertDocument with the same
 * outputs, counter and names. The handlers answer 0 to go on and anything else to stop the run,
 * while `taken` says that the entry is used up. They share one source, so a handler that deals
 * with a whole link or block must also read its remaining entries, or the main loop would convert
 * them as well.
 */
#include "compiler/lowest/lowest_writer.h"

#include <cerrno>

#include "base/doc/doc_handle.h"
#include "base/names/r5_converter.h"
#include "base/names/entry_directive.h"
#include "base/names/entry_readers.h"
#include "base/names/logical_names.h"
#include "base/text/cstr.h"
#include "base/sys/file_tests.h"
#include "base/text/message.h"
#include "compiler/inputs/format_settings.h"
#include "compiler/inputs/orvalp_reader.h"
#include "compiler/lowest/lowest_text.h"
#include "compiler/lowest/staged_output.h"

namespace {

// Block classes whose head text HandleDirective leaves as it is for DIRECTIVE_QUOTE and
// DIRECTIVE_DUMMY, instead of blanking the directive.
bool IsEmbeddedClass(int entry_class) {
  return entry_class == ENTRY_CLASS_TABLE || entry_class == ENTRY_CLASS_24 || entry_class == ENTRY_CLASS_25 ||
         entry_class == ENTRY_CLASS_BINARY;
}

// Upper-cases letters (Latin-1 included) and leaves the markup codes alone.
void UpperKeyword(std::string& keyword) {
  for (char& c : keyword) {
    auto u = static_cast<unsigned char>(c);
    // The test uses the unsigned value because a plain char may be negative from 0x80 on. 0xF7 is
    // the division sign and 0xFF has no capital in Latin-1, so both stay; 0xE4 becomes 0xC4 (228 -
    // 32 = 196).
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) c = static_cast<char>(u - 32);
  }
}

}  // namespace

int LowestWriter::Run(int direction, std::string_view document, std::string_view text_path,
                      std::string_view xtr_path, std::string_view begin_marker, std::string_view end_marker,
                      bool optimise) {
  direction_ = direction;
  text_path_ = text_path;
  xtr_path_ = xtr_path;
  optimise_ = optimise;
  begin_ = begin_marker;
  end_ = end_marker;
  // The counter and the depth start afresh with the run; the main document is then converted at
  // depth 1, which the handlers test to tell it from an include.
  counter_ = 0;
  depth_ = 0;
  // The paths the driver resolved: a '?' in one is a character of its name.
  std::unique_ptr<DocHandle> text_doc = doc_OpenFile(text_path);
  std::unique_ptr<DocHandle> xtr_doc = doc_OpenFile(xtr_path);
  if (!text_doc || !xtr_doc) return -1;
  // Declared after the document handles and before the line writers: a StagedOutput keeps a plain
  // pointer to its document, and a line writer is given the node the StagedOutput owns, so
  // destruction has to go in the reverse order.
  StagedOutput text_out;
  StagedOutput xtr_out;
  // Must come before Open, which reads the flag to choose how the target may be replaced.
  if (own_text_) text_out.OwnFileOnly();
  if (own_xtr_) xtr_out.OwnFileOnly();
  if (text_out.Open(*text_doc, 4) != 0 || xtr_out.Open(*xtr_doc, 4) != 0) return -1;
  if (int rc = text_out.node()->Open()) return rc;
  if (int rc = xtr_out.node()->Open()) return rc;
  LineEntryWriter text_writer(text_out.node(), optimise ? 1 : 0, LFMT_FLAT);
  LineEntryWriter xtr_writer(xtr_out.node(), 0, LFMT_R6);
  // Both members point to locals of this call, so they are set for the conversion alone and
  // cleared before the result is looked at.
  text_ = &text_writer;
  xtr_ = &xtr_writer;
  int rc = ConvertDocument(document, "", "", 1);
  text_ = nullptr;
  xtr_ = nullptr;
  if (rc != 0) return rc;
  // The text replaces its target before the xtr file: a text never meets an
  // xtr file older than itself through a half-finished run.
  if (int committed = text_out.Commit()) {
    // Only a failure to close the node carries a system error worth naming; other commit failures
    // are passed on with their own code.
    return text_out.CloseFailed() ? fensil_write_failed(text_path_, text_out.WriteError()) : committed;
  }
  if (int committed = xtr_out.Commit()) {
    return xtr_out.CloseFailed() ? fensil_write_failed(xtr_path_, xtr_out.WriteError()) : committed;
  }
  if (int touched = doc_Touch(*text_doc)) return touched;
  return doc_Touch(*xtr_doc);
}

int LowestWriter::ConvertDocument(std::string_view name, std::string_view second_name, std::string_view keyword,
                                  int mode) {
  // Tested before the increment: the main document enters with depth_ 0 and the 31st nested
  // include with 31, while the next one finds 32 and is refused.
  if (depth_ >= LOWEST_MAX_INCLUDE_DEPTH) {
    msg_ReportF(MSG_ERROR, "Include nesting too deep: %.*s", static_cast<int>(name.size()), name.data());
    return LOWEST_STATUS;
  }
  std::unique_ptr<DocHandle> document = doc_Open(name, second_name);
  if (!document) return -1;
  std::string url;
  document->GetUrl(url);
  ++depth_;
  // Lowers the depth on every way out, including the early error returns; a missed decrement would
  // make the main document look like an include from then on.
  struct DepthGuard {
    int& depth;
    ~DepthGuard() { --depth; }
  } guard{depth_};

  // An SGML source has no entries to sort: its lines go out as plain text, without control lines,
  // directives or xtr blocks.
  if (document->DetectKind() == DOC_SGML) {
    OrvalpReader reader(*document, names_);
    if (int rc = reader.Open()) return rc;
    WString line;
    int rc = 0;
    while ((rc = reader.NextLine(line)) == 0) {
      if (int put = WriteTextLine(line.ToEscaped())) return put;
    }
    int closed = reader.Close();
    // -2 is the regular end of the data. Any other code is a read failure and wins over the result
    // of Close, which has been called in both cases.
    if (rc != -2) return rc;
    return closed;
  }

  std::unique_ptr<UncDocReader> node = document->OpenRead(ENC_UNKNOWN);
  if (!node) return -1;
  if (int rc = node->Open()) return rc;
  LineEntryReader reader(node.get(), optimise_ ? 1 : 0);
  reader.SetConversion(100);
  LineEntrySource entries(reader);
  KeywordBlockReader block;
  std::string message;
  // Moves to the block of the keyword, so that the loop below sees the entries of that block; the
  // main document passes an empty keyword.
  if (int rc = block.Find(entries, keyword, message)) return rc;
  DocEntry entry;
  int rc = 0;
  for (;;) {
    entry.Reset();
    rc = block.NextEntry(entry);
    if (rc != 0) break;
    if (int converted = ConvertEntry(block, entry, url)) return converted;
  }
  if (rc != -2) return rc;
  // Ends the block that the include directive opened with its '<' line before it called this
  // method.
  if (mode == 2) {
    if (int put = WriteControl('-', "")) return put;
  }
  return node->Close();
}

int LowestWriter::ConvertEntry(EntryHandler& source, DocEntry& entry, const std::string& url) {
  // The order matters: leading conditions and definitions are carried out and cut off first, so
  // the directive handler sees what is left of the text. Either handler may also rewrite the entry
  // and leave `taken` false, and the steps below then work on the changed entry.
  bool taken = false;
  if (int rc = HandleLeadingDirectives(source, entry, taken); rc != 0 || taken) return rc;
  if (int rc = HandleDirective(source, entry, url, taken); rc != 0 || taken) return rc;
  {
    std::size_t position = 0;
    std::string position_text;
    int x = 0;
    int y = 0;
    // A non-zero answer from the format settings sends the entry, with its block if it opens one,
    // to the xtr file as it stands.
    if (settings_.ParseDirective(entry.text, position, 0, position_text, x, y) != 0)
      return ExtractBlock(source, entry, false);
  }
  if (entry.kind == ENTRY_BEGIN && entry.entry_class == ENTRY_CLASS_TABLE) {
    DocEntry first;
    // The entry after a table head holds the link's target. In the main document it becomes an 'L'
    // line in front of the visible text; in an include only the text is written.
    if (int rc = Next(source, first, LOWEST_STATUS_HIERARCHY_EOF)) return rc;
    if (depth_ == 1) {
      if (int rc = WriteControl('L', first.text)) return rc;
    }
    if (int rc = WriteTextLine(entry.text)) return rc;
    // The head is already read, so one end is outstanding, or two if the target entry opened a
    // block itself. Head, target, end: nesting starts at 1 and the end brings it to 0.
    return SkipRest(source, first.kind == ENTRY_BEGIN ? 2 : 1);
  }
  if (entry.kind == ENTRY_BEGIN && entry.entry_class == ENTRY_CLASS_25) {
    if (depth_ == 1) {
      if (int rc = WriteControl('C', "")) return rc;
    }
    if (int rc = WriteTextLine(entry.text)) return rc;
    DocEntry next;
    if (int rc = Next(source, next, LOWEST_STATUS_HIERARCHY_EOF)) return rc;
    // The head went out as a text line, so the xtr block starts with the entry after it, and the
    // whole form reads on to the end of the enclosing block.
    return ExtractBlock(source, next, true);
  }
  if (entry.kind == ENTRY_BEGIN &&
      (entry.entry_class == ENTRY_CLASS_24 || entry.entry_class == ENTRY_CLASS_BINARY))
    return ExtractBlock(source, entry, false);
  if (entry.kind == ENTRY_BEGIN) return WriteControl(entry.expandable ? 'e' : '<', entry.text);
  if (entry.kind == ENTRY_END) return WriteControl('-', "");
  if (entry.IsText()) return WriteTextLine(entry.text);
  return 0;
}

int LowestWriter::HandleLeadingDirectives(EntryHandler& source, DocEntry& entry, bool& taken) {
  // Works on a copy, so that a false condition can still extract the entry with its full original
  // text. Definitions carried out before that condition stay in force.
  std::string rest = entry.text;
  std::size_t executed = 0;
  bool last_was_definition = false;
  EntryDirective directive;
  for (;;) {
    int kind = directive.Parse(rest);
    if (kind == DIRECTIVE_IF && directive.expression) {
      if (!names_.EvalCondition(*directive.expression)) {
        taken = true;
        return ExtractBlock(source, entry, false);
      }
      last_was_definition = false;
    } else if (kind == DIRECTIVE_DEFINE && directive.expression) {
      if (names_.DefineVariable(directive.name, *directive.expression, 0) != 0) break;
      last_was_definition = true;
    } else {
      break;
    }
    std::size_t length = directive.end > rest.size() ? rest.size() : directive.end;
    // A directive of no length would be parsed again at the same place for ever.
    if (length == 0) break;
    rest.erase(0, length);
    executed += length;
  }
  // The prefix that was carried out becomes an 'i' line and the entry keeps the rest: if 14
  // characters of "%DEFINE A = 1;text" are consumed, "text" remains. Without ASCII no 'i' line is
  // written, and an entry whose last directive was a definition yields no text at all.
  if (entry.IsText() && executed >= 6) {
    if (int rc = WriteControl('i', std::string_view(entry.text).substr(0, executed))) return rc;
    entry.text = rest;
    if (!Ascii() && last_was_definition) taken = true;
  }
  return 0;
}

int LowestWriter::HandleDirective(EntryHandler& source, DocEntry& entry, const std::string& url, bool& taken) {
  EntryDirective directive;
  int kind = directive.Parse(entry.text);
  bool begin = entry.kind == ENTRY_BEGIN;
  switch (kind) {
    case DIRECTIVE_COMMENT:
    case DIRECTIVE_COMMENT_END:
    case DIRECTIVE_QUOTE_BEGIN:
    case DIRECTIVE_QUOTE_END:
    case DIRECTIVE_NOTE:
    case DIRECTIVE_IGNORE_BEGIN:
    case DIRECTIVE_IGNORE_END:
    case DIRECTIVE_OPEN:
    case DIRECTIVE_CLOSE:
    case DIRECTIVE_PS:
    case DIRECTIVE_LS:
      taken = true;
      return ExtractBlock(source, entry, false);
    case DIRECTIVE_COMMENT_BEGIN:
      taken = true;
      return ExtractUntil(source, entry);
    case DIRECTIVE_PLUS: {
      taken = true;
      if (!(begin && entry.entry_class == ENTRY_CLASS_TABLE)) return ExtractBlock(source, entry, false);
      DocEntry reference;
      if (int rc = Next(source, reference, LOWEST_STATUS_HIERARCHY_EOF)) return rc;
      if (depth_ == 1) {
        if (int rc = WriteControl('+', reference.text)) return rc;
      }
      if (int rc = WriteControl('<', entry.text)) return rc;
      // The link is read to its end before the included document is converted, so the outer loop
      // resumes behind it.
      if (int rc = SkipRest(source, reference.kind == ENTRY_BEGIN ? 2 : 1)) return rc;
      std::string included;
      std::string keyword;
      r5_SplitTableLine(reference.text, included, keyword);
      UpperKeyword(keyword);
      return ConvertDocument(included, url, keyword, 2);
    }
    case DIRECTIVE_QUOTE:
    case DIRECTIVE_DUMMY:
      if (!((begin && IsEmbeddedClass(entry.entry_class)) || (!begin && !entry.IsText()))) {
        // Blanks of the same length replace the directive, so the text after it keeps its column;
        // a 7-character directive leaves 7 blanks. The entry is not taken and goes on through
        // ConvertEntry.
        std::size_t length = directive.end > entry.text.size() ? entry.text.size() : directive.end;
        entry.text.replace(0, length, length, ' ');
      }
      return 0;
    case DIRECTIVE_OPEN_CLOSED:
      if (entry.IsText()) {
        taken = true;
        return ExtractBlock(source, entry, false);
      }
      return 0;
    case DIRECTIVE_KEYWORD:
      taken = true;
      if (begin) return ExtractBlock(source, entry, false);
      // An include's keyword line is dropped; only those of the main document become '*' lines.
      return depth_ == 1 ? WriteControl('*', entry.text) : 0;
    case DIRECTIVE_QUERY: {
      if (Ascii() || entry.entry_class != ENTRY_CLASS_TABLE || !begin) {
        taken = true;
        return ExtractBlock(source, entry, false);
      }
      DocEntry reference;
      if (int rc = Next(source, reference, LOWEST_STATUS_HIERARCHY_EOF)) return rc;
      if (int rc = SkipRest(source, reference.kind == ENTRY_BEGIN ? 2 : 1)) return rc;
      std::string document;
      std::string keyword;
      r5_SplitTableLine(reference.text, document, keyword);
      UpperKeyword(keyword);
      std::string filled;
      // The link has been read completely, so the entry must stop being a block head before
      // anything else uses it. As ENTRY_BEGIN, the ExtractBlock below would swallow the following
      // entries up to the next unmatched end, and ConvertEntry would look for a target again.
      entry.kind = ENTRY_CONTENT;
      if (entry_FillFields(entry.text, filled, document, keyword, url, 0) != 0) {
        taken = true;
        return ExtractBlock(source, entry, false);
      }
      entry.text = filled;
      return 0;
    }
    default:
      return 0;
  }
}

// For places where an entry has to follow: the end of the data is an error here, reported with the
// caller's status, and other read failures become LOWEST_STATUS_NOT_OK.
int LowestWriter::Next(EntryHandler& source, DocEntry& entry, int end_status) {
  entry.Reset();
  int rc = source.NextEntry(entry);
  if (rc == 0) return 0;
  return fensil_status_message(rc == -2 ? end_status : LOWEST_STATUS_NOT_OK, "");
}

int LowestWriter::SkipRest(EntryHandler& source, int nesting) {
  DocEntry entry;
  while (nesting > 0) {
    if (int rc = Next(source, entry, LOWEST_STATUS_HIERARCHY_EOF)) return rc;
    if (entry.kind == ENTRY_BEGIN) ++nesting;
    if (entry.kind == ENTRY_END) --nesting;
  }
  return 0;
}

int LowestWriter::BeginXtrBlock(DocEntry& entry, bool& keep) {
  // Counts dropped blocks too, so numbers may jump but still agree in both files: after block 1,
  // an include that drops two makes the next one 4.
  ++counter_;
  // Numbered lines and xtr blocks belong to the ASCII form of the main
  // document; elsewhere the material is still consumed, and so dropped.
  keep = Ascii() && depth_ == 1;
  if (!keep) return 0;
  if (int rc = WriteLine(begin_ + "%" + std::to_string(counter_) + "%" + end_)) return rc;
  DocEntry head;
  head.kind = ENTRY_BEGIN;
  head.text = std::to_string(counter_);
  if (int rc = PutXtr(head, keep)) return rc;
  return PutXtr(entry, keep);
}

int LowestWriter::WriteFailed(const std::string& path) {
  // The write's own reason (a full disk, a quota), kept before the status
  // report can change it.
  return fensil_write_failed(path, errno);
}

int LowestWriter::PutXtr(DocEntry& entry, bool keep) {
  if (!keep) return 0;
  // Cleared first, so that an old error is not reported as the reason when the write sets none.
  errno = 0;
  if (xtr_->Put(entry) != 0) return WriteFailed(xtr_path_);
  return 0;
}

int LowestWriter::CloseXtrBlock(DocEntry* last, bool keep) {
  DocEntry closing;
  if (last) {
    // The closing entry repeats the last one read, turned into an end without binary data; if
    // nothing was read it carries the block's number.
    closing = *last;
  } else {
    closing.text = std::to_string(counter_);
  }
  closing.kind = ENTRY_END;
  closing.binary_follows = 0;
  return PutXtr(closing, keep);
}

int LowestWriter::ExtractBlock(EntryHandler& source, DocEntry& entry, bool whole) {
  bool keep = false;
  if (int rc = BeginXtrBlock(entry, keep)) return rc;
  // Counts the ends still to come. A single line needs none and a block head one; in the whole
  // form the enclosing block adds one more, so a head there starts at 2.
  int count = entry.kind == ENTRY_BEGIN ? (whole ? 2 : 1) : (whole ? 1 : 0);
  DocEntry next;
  bool read = false;
  while (count > 0) {
    if (int rc = Next(source, next, LOWEST_STATUS_HIERARCHY_EOF)) return rc;
    read = true;
    if (next.kind == ENTRY_BEGIN) ++count;
    if (next.kind == ENTRY_END) --count;
    // In the whole form the end of the enclosing block closes the xtr block
    // and is not copied as an entry of its own.
    if (whole && count == 0) break;
    if (int rc = PutXtr(next, keep)) return rc;
  }
  return CloseXtrBlock(read ? &next : nullptr, keep);
}

// Extracts from a comment's begin to the matching comment end at the same nesting level. Running
// out of data also closes the block and is no error here, unlike in ExtractBlock.
int LowestWriter::ExtractUntil(EntryHandler& source, DocEntry& entry) {
  bool keep = false;
  if (int rc = BeginXtrBlock(entry, keep)) return rc;
  int count = 1;
  DocEntry next;
  bool read = false;
  EntryDirective directive;
  for (;;) {
    next.Reset();
    int rc = source.NextEntry(next);
    if (rc == -2) break;
    if (rc != 0) return fensil_status_message(LOWEST_STATUS_NOT_OK, "");
    read = true;
    if (next.kind == ENTRY_BEGIN) ++count;
    if (next.kind == ENTRY_END && --count == 0) {
      // This end has been taken from the source and the main loop will not see it, so its '-' line
      // has to be written here.
      if (int put = WriteControl('-', "")) return put;
      break;
    }
    if (int put = PutXtr(next, keep)) return put;
    if (count == 1 && next.kind != ENTRY_BEGIN && next.IsText() &&
        directive.Parse(next.text) == DIRECTIVE_COMMENT_END)
      break;
  }
  return CloseXtrBlock(read ? &next : nullptr, keep);
}

int LowestWriter::WriteTextLine(std::string_view text) {
  std::string line(text);
  if (r5_) {
    // Cuts from the first "%-" to the end of the line: "abc %-x" becomes "abc ", with the blank
    // kept.
    if (std::size_t cut = line.find("%-"); cut != std::string::npos) line.erase(cut);
  }
  return WriteLine(line);
}

int LowestWriter::WriteControl(char code, std::string_view text) {
  // Writes nothing outside the ASCII direction, so callers need not test for it. With the markers
  // "[" and "]", code 'L' and text "abc" give "[%L%abc]".
  if (!Ascii()) return 0;
  std::string line = begin_ + "%" + code + "%";
  line += text;
  line += end_;
  return WriteLine(line);
}

int LowestWriter::WriteLine(const std::string& line) {
  DocEntry entry;
  entry.text = line;
  errno = 0;
  if (text_->Put(entry) != 0) return WriteFailed(text_path_);
  return 0;
}
