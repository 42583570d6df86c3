/*
 * Reads and writes documents one entry a line in the flat, release 5 and release 6 formats. The
 * reader takes the format from the first line; the writer puts a signature line before the first
 * entry unless the format is flat. Both leave the line itself to lfmt_DecodeLine and
 * lfmt_EncodeEntry and carry state from entry to entry for them: whether the last one opened a
 * table, and whether release 5 text is PostScript. Binary bytes follow their entry's line as a
 * size line and raw blocks, which the reader moves into a temporary file and the writer copies
 * from the entry's binary file.
 */
#include "base/names/line_entry_io.h"

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "base/names/temp_file.h"
#include "base/sys/files/file_io.h"
#include "base/sys/file_tests.h"
#include "base/text/message.h"

namespace {

constexpr size_t kBinaryBlock = 1024;

// A conversion given as a number wins over the format name; an empty or unknown name falls back to
// R5_DOS.
int ConversionFor(int conversion, const WString& format_name) {
  if (conversion != 0) return conversion;
  int number = format_name.Length() > 0 ? r5_FormatNumber(format_name.ToLatin1()) : 0;
  return number != 0 ? number : R5_DOS;
}

}  // namespace

void lfmt_LineBytes(const WString& line, std::string& out) {
  out.clear();
  std::u16string_view units = line.View();
  out.reserve(units.size());
  for (char16_t c : units) {
    if (c < 0x100) {
      out += static_cast<char>(c);
    } else if (c == 0x20AC) {
      // The euro sign has no Latin-1 code and goes out as the one byte it has in Windows-1252, not
      // as an escape.
      out += '\x80';
    } else {
      WString one = WString::FromChar(c);
      out += one.ToEscaped();
    }
  }
}

int lfmt_DetectKind(std::string_view file_name) {
  SysFile file;
  std::string message;
  int not_found = 0;
  if (rafcc_OpenRead(file, file_name, message, not_found) != 0) return LFMT_FLAT;
  // A signature is one short line, so no more than a block is read: a file
  // without a line end (a device) cannot make the look endless.
  char block[4096];
  const size_t got = std::fread(block, 1, sizeof block, file.get());
  if (got == 0 && std::ferror(file.get()) != 0) {
    // Said as the line reader says it, so that a program that names its
    // input in read failures (fensil) tells this one too.
    msg_ReportF(MSG_ERROR, "rafcc_Read: error in fgets: %s", sys_StrError(errno));
    return LFMT_FLAT;
  }
  std::string_view line(block, got);
  const size_t end = line.find('\n');
  // A full block without a line end is too long for a signature; a shorter file without one is
  // still compared as a single line.
  if (end == std::string_view::npos && got == sizeof block) return LFMT_FLAT;
  if (end != std::string_view::npos) {
    line = line.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  return lfmt_KindOfSignature(line);
}

int lfmt_WriteBinary(DocEntry& entry, WRITER* node) {
  if (!entry.binary_follows) return 0;
  // Cleared first, so a second call for the same entry writes nothing, whatever becomes of this
  // one.
  entry.binary_follows = 0;
  int error = 0;
  std::int64_t size = rafcc_FileSize(entry.binary_file, error);
  if (error != 0) {
    msg_ReportF(MSG_ERROR, "Error writing binary information: can't access file %s", entry.binary_file);
    size = 0;
  }
  WString info;
  info.AssignBytes(lfmt_FormatBinaryInfo(entry.binary_kind, size));
  int result = node->WriteEntry(info);
  if (result != 0 || size <= 0) return result;
  SysFile file;
  if (rafcc_Open(file, entry.binary_file, 0, 0, 0, 0) != 0) return -1;
  char block[kBinaryBlock];
  std::int64_t left = size;
  while (left > 0) {
    // The last block is only as long as what remains: 2500 bytes go as 1024, 1024 and 452.
    size_t want = left < static_cast<std::int64_t>(sizeof block) ? static_cast<size_t>(left) : sizeof block;
    size_t got = std::fread(block, 1, want, file.get());
    // The size line promised exactly `size` bytes; a file that shrank
    // meanwhile would leave a document that cannot be read back.
    if (got != want) return -1;
    result = node->WriteBlock(block, got);
    if (result != 0) return result;
    left -= static_cast<std::int64_t>(got);
  }
  return rafcc_Close(file) == 0 ? 0 : -1;
}

int LineEntryReader::ReadLine() {
  int result = node_->ReadLine8(line_);
  if (result != 0) return result;
  ++line_count_;
  return 0;
}

void LineEntryReader::SetupConverter() {
  converter_.Setup(ConversionFor(conversion_, format_name_), R5_INTERNAL);
}

int LineEntryReader::ReadBinary(DocEntry& entry) {
  int result = ReadLine();
  if (result != 0) return result;
  long long size = 0;
  if (lfmt_ParseBinaryInfo(line_, entry.binary_kind, size) != 0) {
    msg_Report("Error reading binary information: no size", MSG_ERROR);
    return -1;
  }
  ExclusiveTempFile file("bin", "bin");
  if (!file.ok()) return -1;
  char block[kBinaryBlock];
  long long left = size;
  while (left > 0) {
    size_t want = left < static_cast<long long>(sizeof block) ? static_cast<size_t>(left) : sizeof block;
    size_t got = 0;
    result = node_->ReadBlock(block, want, got);
    // A read that succeeds with no bytes could repeat forever, so it counts as a failure.
    if (result == 0 && got == 0) result = -1;
    // The end of the data inside the promised bytes is an error; -2 would look like a normal end
    // to the caller.
    if (result != 0) return result == -2 ? -1 : result;
    if (file.Write(block, got) != 0) return -1;
    left -= static_cast<long long>(got);
  }
  if (file.Close() != 0) return -1;
  // Set only when all bytes are written and the file is closed, so a failed copy does not name its
  // file in the entry.
  entry.binary_file = file.Keep();
  return 0;
}

int LineEntryReader::Next(DocEntry& entry) {
  if (!node_) return -1;
  int result = ReadLine();
  if (result != 0) return result;
  if (first_line_) {
    first_line_ = 0;
    format_ = lfmt_KindOfSignature(line_);
    if (format_ == LFMT_R5 || (format_ == LFMT_FLAT && flat_conversion_)) SetupConverter();
    // A signature line is no entry, so the next line is read in its place; in a flat document the
    // first line is already content.
    if (format_ != LFMT_FLAT) {
      result = ReadLine();
      if (result != 0) return result;
    }
  }
  if (format_ == LFMT_R5 && !postscript_ && lfmt_IsPostScript(line_))
    postscript_ = 1;
  result = lfmt_DecodeLine(entry, line_, &converter_, table_line_, postscript_, format_, tab_mode_,
                           flat_conversion_);
  if (result == 0 && format_ == LFMT_R6 && entry.entry_class == ENTRY_CLASS_BINARY && entry.kind != ENTRY_END)
    result = ReadBinary(entry);
  if (result != 0) return result;
  // Cleared after the decoding, so the end entry's own line is still read in PostScript mode.
  if (format_ == LFMT_R5 && entry.kind == ENTRY_END) postscript_ = 0;
  // Holds for the next line only: that line is decoded with 1 when this entry opens a table, and
  // its own entry then sets the flag anew.
  table_line_ = (entry.kind == ENTRY_BEGIN && entry.entry_class == ENTRY_CLASS_TABLE) ? 1 : 0;
  return 0;
}

int LineEntryWriter::WriteLine(std::string_view line) { return node_->WriteLine8(line); }

int LineEntryWriter::Put(DocEntry& entry) {
  if (!node_) return -1;
  if (first_entry_) {
    first_entry_ = 0;
    int result = 0;
    if (format_ == LFMT_R6) {
      result = WriteLine(lfmt_R6Signature());
    } else if (format_ == LFMT_R5) {
      // The reverse of the reader's direction, set up before the first entry is encoded.
      converter_.Setup(R5_INTERNAL, ConversionFor(conversion_, format_name_));
      result = WriteLine(lfmt_R5Signature());
    }
    if (result != 0) return result;
  }
  if (format_ == LFMT_R5 && !postscript_ && lfmt_IsPostScript(entry.text)) postscript_ = 1;
  int result = lfmt_EncodeEntry(entry, line_, &converter_, table_line_, postscript_, format_, tab_mode_);
  if (result != 0) return result;
  if (format_ == LFMT_R5 && entry.kind == ENTRY_END) postscript_ = 0;
  table_line_ = (entry.kind == ENTRY_BEGIN && entry.entry_class == ENTRY_CLASS_TABLE) ? 1 : 0;
  result = WriteLine(line_);
  if (result != 0) return result;
  // A binary that does not arrive leaves a document that cannot be read
  // back, so its failure is the entry's failure.
  return lfmt_WriteBinary(entry, node_);
}
