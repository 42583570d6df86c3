/*
 * Moves entries, 8-bit lines and raw blocks between a document and its local file through a
 * converter stacked on a file stream, and builds such nodes for named, regular-only, replacement
 * and temporary files. Open opens the stream first and then the converter; transfer calls answer
 * -1 while no converter exists. Close ends the converter before the stream and drops it, so a
 * second Close, such as the destructor's, returns 0 at once. A host, when given, is told the
 * results during Close and must therefore live until then.
 */
#include "base/names/uncdoc_nodes.h"

#include <cerrno>

#include "base/sys/file_tests.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/file_replace.h"
#include "base/sys/sys_fd.h"
#include "base/sys/files/temp_names.h"
#include "base/text/message.h"

int UncDocReader::Open() {
  // The counters restart here and not in Close, so the totals of a finished pass stay readable
  // until the next Open.
  entries_ = chars_ = 0;
  if (!file_) return -1;
  int result = file_->Open();
  if (result != 0) return result;
  if (!decoder_) decoder_ = std::make_unique<UncReader>(file_.get());
  // If this fails, the decoder stays in place, so Close still gets past its first test and closes
  // the file opened above.
  return decoder_->Open();
}

int UncDocReader::ReadEntry(WString& entry) {
  if (!decoder_) return -1;
  int result = decoder_->ReadEntry(entry);
  if (result == 0) {
    ++entries_;
    chars_ += entry.Length();
  }
  return result;
}

int UncDocReader::ReadLine8(std::string& line) {
  if (!decoder_) return -1;
  int result = decoder_->ReadLine8(line);
  if (result == 0) {
    ++entries_;
    chars_ += static_cast<long long>(line.size());
  }
  return result;
}

int UncDocReader::ReadBlock(char* buffer, size_t size, size_t& count) {
  if (!decoder_) return -1;
  int result = decoder_->ReadBlock(buffer, size, count);
  // A block carries no entry boundaries at this level, so it adds to the character count and
  // leaves the entry count alone.
  if (result == 0) chars_ += static_cast<long long>(count);
  return result;
}

int UncDocReader::Close() {
  if (!decoder_) return 0;
  // This has to come before the decoder is closed and reset, because the encoding found is read
  // from it.
  if (host_) {
    int encoding = decoder_->encoding();
    // Two results are translated for the host: ENC_UTF16_SWAPPED becomes ENC_UTF16 and 0 becomes
    // ENC_LATIN1. Other values pass unchanged.
    host_->SetEncoding(encoding == ENC_UTF16_SWAPPED ? ENC_UTF16 : encoding == 0 ? ENC_LATIN1 : encoding);
    if (file_) host_->SetLineEnds(file_->CrLf());
  }
  int decoder_result = decoder_->Close();
  decoder_.reset();
  int file_result = file_ ? file_->Close() : 0;
  // An error from closing the file outranks one from the decoder, which is returned when the file
  // closed with 0.
  return file_result != 0 ? file_result : decoder_result;
}

int UncDocWriter::Open() {
  entries_ = 0;
  if (!file_) return -1;
  int result = file_->Open(append_, backup_);
  if (result != 0) return result;
  // The encoder gets a bare pointer to the stream; file_ holds the reference that keeps it alive,
  // and Close resets the encoder before closing the file.
  if (!encoder_) encoder_ = std::make_unique<UncWriter>(file_.get(), encoding_);
  return encoder_->Open();
}

int UncDocWriter::WriteEntry(const WString& entry) {
  if (!encoder_) return -1;
  int result = encoder_->WriteEntry(entry);
  if (result == 0) ++entries_;
  return result;
}

int UncDocWriter::WriteLine8(std::string_view line) {
  if (!encoder_) return -1;
  int result = encoder_->WriteLine8(line);
  if (result == 0) ++entries_;
  return result;
}

int UncDocWriter::WriteBlock(const char* data, size_t length) {
  if (!encoder_) return -1;
  // Blocks are not counted, so entry_count covers entries and 8-bit lines alone.
  return encoder_->WriteBlock(data, length);
}

int UncDocWriter::Close() {
  if (!encoder_) return 0;
  int result = encoder_->Close();
  encoder_.reset();
  int file_result = file_ ? file_->Close() : 0;
  if (file_result != 0) result = file_result;
  // The host may store the file only after both encoder and file have closed with 0, since an
  // earlier commit could pick up incomplete data. A failed commit becomes the result of Close.
  if (result == 0 && host_) result = host_->Commit();
  return result;
}

std::unique_ptr<UncDocReader> doc_NewFileReader(DocNodeHost* host, const WString& path, int encoding) {
  return doc_NewFileReader(host, std::string_view(path.ToEscaped()), encoding);
}

std::unique_ptr<UncDocReader> doc_NewFileReader(DocNodeHost* host, std::string_view path, int encoding) {
  RefPtr<TextFileReader> file;
  // With an empty path the reference stays null, and the node's Open answers -1 instead of this
  // function failing.
  if (!path.empty()) file = RefPtr<TextFileReader>::Adopt(new TextFileReader(std::string(path), encoding));
  return std::make_unique<UncDocReader>(host, std::move(file));
}

std::unique_ptr<UncDocReader> doc_NewRegularFileReader(DocNodeHost* host, const WString& path, int encoding) {
  return doc_NewRegularFileReader(host, std::string_view(path.ToEscaped()), encoding);
}

std::unique_ptr<UncDocReader> doc_NewRegularFileReader(DocNodeHost* host, std::string_view path, int encoding) {
  RefPtr<TextFileReader> file;
  if (!path.empty()) {
    file = RefPtr<TextFileReader>::Adopt(new TextFileReader(std::string(path), encoding));
    // The restriction has to be set before the node is handed out, because the caller's Open is
    // what opens the file.
    file->RegularOnly();
  }
  return std::make_unique<UncDocReader>(host, std::move(file));
}

std::unique_ptr<UncDocWriter> doc_NewFileWriter(DocNodeHost* host, const WString& path, int crlf, int append,
                                                int backup, int kind, int encoding) {
  return doc_NewFileWriter(host, std::string_view(path.ToEscaped()), crlf, append, backup, kind, encoding);
}

std::unique_ptr<UncDocWriter> doc_NewFileWriter(DocNodeHost* host, std::string_view path, int crlf, int append,
                                                int backup, int kind, int encoding) {
  RefPtr<TextFileWriter> file;
  if (!path.empty()) file = RefPtr<TextFileWriter>::Adopt(new TextFileWriter(std::string(path), crlf));
  // Encoding 0 is settled as ENC_LATIN1 here, whereas the reader factories pass 0 on to the stream
  // unchanged.
  return std::make_unique<UncDocWriter>(host, std::move(file), append, backup, kind,
                                        encoding == 0 ? ENC_LATIN1 : encoding);
}

std::unique_ptr<UncDocWriter> doc_NewReplacementWriter(FileReplacement& replacement, int crlf, int kind,
                                                       int encoding) {
  const std::string& name = replacement.TempName();
  // The node gets a duplicate, so closing it leaves the replacement's own descriptor open for the
  // later Commit.
  const int fd = sys_DupFd(replacement.Descriptor());
  if (fd < 0) {
    msg_ReportF(MSG_ERROR, "Open file: %s: %s", name, sys_StrError(errno));
    return nullptr;
  }
  SysFile file;
  std::string message;
  if (rafcc_FdOpen(name, fd, "wb", file, message) != 0) {
    msg_Report(message, MSG_ERROR);
    return nullptr;
  }
  auto writer = RefPtr<TextFileWriter>::Adopt(new TextFileWriter(name, crlf));
  writer->AdoptFile(std::move(file));
  // Without a host, Close ends after the file and commits nothing; putting the file in place is
  // left to the replacement.
  return std::make_unique<UncDocWriter>(nullptr, std::move(writer), 0, 0, kind, encoding == 0 ? ENC_LATIN1 : encoding);
}

std::unique_ptr<UncDocWriter> doc_NewTempWriter(std::string_view base, std::string_view extension, int crlf,
                                                int kind, int encoding, std::string& path) {
  UniqueFd fd;
  path = rafcc_CreateTempFile(fd, "", base, extension);
  if (path.empty()) return nullptr;
  SysFile file;
  std::string message;
  // Ownership of the descriptor leaves the UniqueFd here, so its destructor will not close the
  // descriptor under the stream.
  if (rafcc_FdOpen(path, fd.release(), "wb", file, message) != 0) {
    msg_Report(message, MSG_ERROR);
    // The file already exists at this point, so it is removed and the path emptied: a null result
    // leaves the caller no name to delete.
    rafcc_DeleteFile(path, 0);
    path.clear();
    return nullptr;
  }
  auto writer = RefPtr<TextFileWriter>::Adopt(new TextFileWriter(path, crlf));
  writer->AdoptFile(std::move(file));
  return std::make_unique<UncDocWriter>(nullptr, std::move(writer), 0, 0, kind, encoding == 0 ? ENC_LATIN1 : encoding);
}
