/*
 * Rebuilds a document from its text form, in which control lines marked by a prefix carry the
 * structure and the other lines are plain content. Run opens the files, chooses the output format
 * and commits the staged document once ReadText has succeeded. ReadText takes a line from
 * NextLine, has Classify name its code and writes the matching entries through Put; a numbered
 * line draws the next block from the xtr source. Both sources are read forward only, so text and
 * xtr blocks must come in the same order. ReadText sets the members its helpers share, so they
 * work only during its call.
 */
#include "compiler/lowest/lowest_reader.h"

#include <cstdlib>
#include <memory>

#include "base/doc/doc_handle.h"
#include "base/names/line_entry_io.h"
#include "base/names/entry_readers.h"
#include "base/sys/sys_env.h"
#include "compiler/lowest/lowest_text.h"
#include "compiler/lowest/staged_output.h"

int LowestReader::Run(std::string_view text_name, std::string_view document_path, std::string_view xtr_path,
                      std::string_view begin_marker, std::string_view end_marker) {
  // The paths the driver resolved: a '?' in one is a character of its name.
  std::unique_ptr<DocHandle> text_doc = doc_OpenFile(text_name);
  std::unique_ptr<DocHandle> xtr_doc = doc_OpenFile(xtr_path);
  std::unique_ptr<DocHandle> document = doc_OpenFile(document_path);
  if (!text_doc || !xtr_doc || !document) return -1;
  std::unique_ptr<UncDocReader> text_node = text_doc->OpenRead(ENC_UNKNOWN);
  if (!text_node) return -1;
  if (int rc = text_node->Open()) return rc;
  StagedOutput out;
  if (own_file_only_) out.OwnFileOnly();
  if (out.Open(*document, 4) != 0) return -1;
  if (int rc = out.node()->Open()) return rc;
  std::string saver;
  // Release 5 is written only when the variable is exactly "1"; unset or with another value it
  // gives release 6.
  int format = sys_GetEnvironment("ORVASAVER5", saver) == 1 && saver == "1" ? LFMT_R5 : LFMT_R6;
  LineEntryWriter writer(out.node(), 0, format);

  LineEntryReader text_reader(text_node.get(), 1);
  LineEntrySource text_entries(text_reader);
  // A missing xtr file is no error yet. The source stays null, and the run fails only if a
  // numbered line asks for a block.
  bool xtr_exists = xtr_doc->Exists() != 0;
  std::unique_ptr<UncDocReader> xtr_node;
  std::unique_ptr<LineEntryReader> xtr_reader;
  std::unique_ptr<LineEntrySource> xtr_entries;
  if (xtr_exists) {
    xtr_node = xtr_doc->OpenRead(ENC_UNKNOWN);
    if (!xtr_node) return -1;
    if (int rc = xtr_node->Open()) return rc;
    xtr_reader = std::make_unique<LineEntryReader>(xtr_node.get(), 1);
    xtr_entries = std::make_unique<LineEntrySource>(*xtr_reader);
  }
  int rc = ReadText(text_entries, xtr_entries.get(), writer, xtr_path, begin_marker, end_marker);
  text_node->Close();
  if (xtr_node) xtr_node->Close();
  // Leaving here skips Commit, so text that could not be read back does not replace the document.
  if (rc != 0) return rc;
  if (int committed = out.Commit()) {
    // A failed close is reported with the document's path and the system's error; other commit
    // failures go back as their bare code.
    return out.CloseFailed() ? fensil_write_failed(document_path, out.WriteError()) : committed;
  }
  if (int touched = doc_Touch(*document)) return touched;
  return xtr_exists ? doc_Touch(*xtr_doc) : 0;
}

int LowestReader::ReadText(EntryHandler& text, EntryHandler* xtr, LineEntryWriter& document,
                           std::string_view xtr_path, std::string_view begin_marker, std::string_view end_marker) {
  prefix_ = std::string(begin_marker) + "%";
  end_length_ = end_marker.size();
  pending_.clear();
  // These are borrowed from the caller and must outlive the call.
  text_ = &text;
  xtr_ = xtr;
  document_ = &document;
  // The document itself counts as one level, so a '-' line beyond the blocks begun here brings the
  // level to 0 and ends the reading, after its end entry is written.
  int level = 1;
  // Counts the 'C' blocks begun but not yet ended. They stay out of level because a numbered line
  // ends them, not a '-' line.
  int open_c25 = 0;
  std::string line;
  std::string body;
  while (level > 0) {
    int rc = NextLine(line);
    if (rc == -2) return 0;
    if (rc != 0) return rc;
    int number = 0;
    char code = Classify(line, body, number);
    switch (code) {
      case 0:
        rc = Put(ENTRY_CONTENT, ENTRY_CLASS_TEXT, line);
        break;
      case '-':
        --level;
        rc = Put(ENTRY_END, ENTRY_CLASS_TEXT, "");
        break;
      case '<':
      // Both codes begin a block; 'e' also sets the expandable mark.
      case 'e':
        ++level;
        rc = Put(ENTRY_BEGIN, ENTRY_CLASS_TEXT, body, code == 'e');
        break;
      // The order is turned round: the line after the control line becomes the block's heading,
      // and the control line's own text its single content entry.
      case 'L': {
        std::string block;
        if (int read = NextLine(block)) return read == -2 ? fensil_status_message(LOWEST_STATUS_LOWEST_EOF, "") : read;
        rc = Put(ENTRY_BEGIN, ENTRY_CLASS_TABLE, block);
        if (rc == 0) rc = Put(ENTRY_CONTENT, ENTRY_CLASS_TEXT, body);
        if (rc == 0) rc = Put(ENTRY_END, ENTRY_CLASS_TEXT, "");
        break;
      }
      // Only the heading is written now. The block stays open for the xtr content that a later
      // numbered line brings.
      case 'C': {
        std::string block;
        if (int read = NextLine(block)) return read == -2 ? fensil_status_message(LOWEST_STATUS_LOWEST_EOF, "") : read;
        rc = Put(ENTRY_BEGIN, ENTRY_CLASS_25, block);
        ++open_c25;
        break;
      }
      case '*':
        rc = Put(ENTRY_CONTENT, ENTRY_CLASS_TEXT, body);
        break;
      case '+': {
        std::string header;
        if (int read = NextLine(header)) return read == -2 ? fensil_status_message(LOWEST_STATUS_LOWEST_EOF, "") : read;
        std::string header_text;
        int ignored = 0;
        // The entry's heading is taken from this line, so a line of another kind ends the run.
        if (Classify(header, header_text, ignored) != '<') return fensil_status_message(LOWEST_STATUS_NO_HEADER, "");
        rc = Put(ENTRY_BEGIN, ENTRY_CLASS_TABLE, header_text);
        if (rc == 0) rc = Put(ENTRY_CONTENT, ENTRY_CLASS_TEXT, body);
        if (rc == 0) rc = Put(ENTRY_END, ENTRY_CLASS_TEXT, "");
        // The included document's text stands in the text for reading only;
        // it is not read back into this document.
        for (int count = 1; rc == 0 && count > 0;) {
          std::string skipped;
          if (int read = NextLine(skipped))
            return read == -2 ? fensil_status_message(LOWEST_STATUS_LOWEST_EOF, "") : read;
          char skipped_code = Classify(skipped, header_text, ignored);
          if (skipped_code == '<' || skipped_code == 'e') ++count;
          if (skipped_code == '-') --count;
        }
        break;
      }
      case 'i':
        // Nothing is written yet: the text is put in front of the next entry, and a second 'i'
        // line before that replaces it.
        pending_ = body;
        break;
      case '1':
        rc = CopyXtrBlock(number, xtr_path);
        // The end is written after the copied entries, so that they lie inside the 'C' block.
        if (rc == 0 && open_c25 > 0) {
          rc = Put(ENTRY_END, ENTRY_CLASS_TEXT, "");
          --open_c25;
        }
        break;
      default:
        break;
    }
    if (rc != 0) return rc;
  }
  return 0;
}

char LowestReader::Classify(const std::string& line, std::string& text, int& number) const {
  text.clear();
  number = 0;
  // Two characters more than the prefix are the least a control line needs: its code and the
  // closing '%'.
  if (line.size() < prefix_.size() + 2 || line.compare(0, prefix_.size(), prefix_) != 0) return 0;
  char code = line[prefix_.size()];
  bool numbered = code >= '1' && code <= '9';
  if (!numbered && std::string_view("LCe<-*+i").find(code) == std::string_view::npos) return 0;
  std::size_t close = line.find('%', prefix_.size() + 1);
  // A line with the prefix and a code but no closing '%' is ordinary text.
  if (close == std::string::npos) return 0;
  std::string rest = line.substr(close + 1);
  // The end marker is cut off unseen; a text shorter than it is empty.
  rest.resize(rest.size() > end_length_ ? rest.size() - end_length_ : 0);
  text = rest;
  if (numbered) {
    // The loop starts at the code itself, which is the number's first digit.
    for (std::size_t i = prefix_.size(); i < close; ++i) {
      char c = line[i];
      if (c < '0' || c > '9') break;
      // Checked before the multiplication, this keeps the result at 1000000009 or less, within a
      // 32-bit int; further digits are ignored.
      if (number > 100000000) break;
      number = number * 10 + (c - '0');
    }
    return '1';
  }
  return code;
}

int LowestReader::NextLine(std::string& line) {
  DocEntry entry;
  int rc = text_->NextEntry(entry);
  // The end is passed on without a message, because only the caller knows whether it is regular or
  // falls inside a construct.
  if (rc == -2) return -2;
  if (rc != 0) return fensil_status_message(LOWEST_STATUS_NOT_OK, "");
  line = entry.text;
  return 0;
}

// Both ReadText and CopyXtrBlock write through here, so a waiting 'i' text goes to whichever entry
// comes next, a copied one included.
int LowestReader::Put(DocEntry& entry) {
  if (!pending_.empty()) {
    entry.text.insert(0, pending_);
    pending_.clear();
  }
  if (document_->Put(entry) != 0) return fensil_status_message(LOWEST_STATUS_NOT_OK, "");
  return 0;
}

int LowestReader::Put(int kind, int entry_class, std::string_view text, int marker) {
  DocEntry entry;
  entry.kind = kind;
  entry.entry_class = entry_class;
  entry.expandable = marker;
  entry.text = text;
  return Put(entry);
}

int LowestReader::CopyXtrBlock(int number, std::string_view xtr_path) {
  if (!xtr_) return fensil_status_message(LOWEST_STATUS_NO_XTR, xtr_path);
  DocEntry entry;
  for (;;) {
    entry.Reset();
    int rc = xtr_->NextEntry(entry);
    if (rc == -2) return fensil_status_message(LOWEST_STATUS_XTR_EOF, "");
    if (rc != 0) return fensil_status_message(LOWEST_STATUS_NOT_OK, "");
    // Entries before the next begin are passed over; its text must then be the number asked for.
    if (entry.kind == ENTRY_BEGIN) break;
  }
  if (entry.text != std::to_string(number)) return fensil_status_message(LOWEST_STATUS_XTR_NUMBER, "");
  for (int nesting = 1;;) {
    entry.Reset();
    int rc = xtr_->NextEntry(entry);
    if (rc == -2) return fensil_status_message(LOWEST_STATUS_XTR_EOF, "");
    if (rc != 0) return fensil_status_message(LOWEST_STATUS_NOT_OK, "");
    if (entry.kind == ENTRY_BEGIN) ++nesting;
    // The block's own begin and end only frame it in the xtr file and are not copied, while nested
    // ones are. The test therefore stands before Put.
    if (entry.kind == ENTRY_END && --nesting == 0) return 0;
    if (int put = Put(entry)) return put;
  }
}
