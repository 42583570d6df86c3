/*
 * Turns the lines of a text file into entries and back, choosing the conversion by encoding_. The
 * reader takes that value from the file node in Open, and its 8-bit reads may later change it to
 * the escaped form; the writer's is fixed at construction. The file node has to be opened first,
 * then this node, and its owner closes it, since Close here leaves it alone.
 */
#include "base/names/unc_streams.h"

#include <cstring>


int UncReader::Open() {
  if (!file_) return -1;
  // A file reader that is not open would just answer its preset encoding, without skipping a mark.
  encoding_ = file_->DetectEncoding();
  return 0;
}

int UncReader::ReadEntry(WString& entry) {
  if (!file_) return -1;
  switch (encoding_) {
    case ENC_UTF16:
    case ENC_UTF16_SWAPPED: {
      // The file reader delivers the units in the machine's order already.
      int result = file_->ReadWideLine(entry);
      if (result == 0 && !entry.HasText()) entry.SetWide(u"");
      return result;
    }
    case ENC_UNKNOWN:
    case ENC_LATIN1: {
      int result = file_->ReadLine(line_);
      if (result != 0 && result != -1) return result;
      // A -1 with text can mean that the monitor said stop after the line was read, so the line is
      // still converted and the -1 passed on.
      if (result == -1 && line_.empty()) return result;
      if (line_.find('\x1b') != std::string::npos) {
        // From the next line on the default branch decodes; entries already delivered stay as they
        // are.
        encoding_ = ENC_ESCAPED;
        entry.AssignEscaped(std::string_view(line_));
      } else {
        entry.AssignBytes(line_);
      }
      return result;
    }
    default: {
      int result = file_->ReadLine(line_);
      if (result != 0 && result != -1) return result;
      if (result == -1 && line_.empty()) return result;
      doc_DecodeLine(encoding_, line_, entry);
      return result;
    }
  }
}

int UncReader::ReadBlock(char* buffer, size_t size, size_t& count) {
  if (!file_) return -1;
  return file_->ReadBlock(buffer, size, count);
}

int UncWriter::Open() {
  if (!file_) return -1;
  if (encoding_ == ENC_UTF16) return file_->WriteBlock("\xFF\xFE", 2);
  if (encoding_ == ENC_UTF16_SWAPPED) return file_->WriteBlock("\xFE\xFF", 2);
  return 0;
}

int UncWriter::WriteEntry(const WString& entry) {
  if (!file_) return -1;
  if (encoding_ == ENC_UTF16) return file_->WriteWideLine(entry);
  if (encoding_ == ENC_UTF16_SWAPPED) {
    // The file's mark promised the other byte order, so the units are
    // written swapped (line ends included).
    return file_->WriteWideLine(entry, 1);
  }
  doc_EncodeLine(encoding_, entry, line_);
  return file_->WriteLine(line_);
}

int UncWriter::WriteBlock(const char* data, size_t length) {
  if (!file_) return -1;
  return file_->WriteBlock(data, length);
}

int UncReader::ReadLine8(std::string& line) {
  if (!file_) return -1;
  if (!EightBit()) return READER::ReadLine8(line);
  int result = file_->ReadLine(line);
  // Makes the same switch as ReadEntry, so a later ReadEntry decodes in the escaped form.
  if ((result == 0 || result == -1) && encoding_ != ENC_ESCAPED && line.find('\x1b') != std::string::npos)
    encoding_ = ENC_ESCAPED;
  return result;
}

int UncWriter::WriteLine8(std::string_view line) {
  if (!file_) return -1;
  if (encoding_ == ENC_UNKNOWN || encoding_ == ENC_LATIN1 || encoding_ == ENC_ESCAPED) return file_->WriteLine(line);
  return WRITER::WriteLine8(line);
}
