#include "base/db/cil_stream.h"

#include "base/db/cil_record.h"
#include "base/sys/file_io.h"
#include "base/text/message.h"

struct CilStream::Impl {
  SysFile file;
};

CilStream::CilStream() = default;
CilStream::~CilStream() = default;
CilStream::CilStream(CilStream&&) noexcept = default;
CilStream& CilStream::operator=(CilStream&&) noexcept = default;

int CilStream::OpenRead(const std::string& name, std::string* message, bool* not_found) {
  Close();
  auto impl = std::make_unique<Impl>();
  std::string text;
  int missing = 0;
  int result = rafcc_OpenRead(impl->file, name, text, missing);
  if (message) *message = text;
  if (not_found) *not_found = missing != 0;
  if (result != 0) return result;
  impl_ = std::move(impl);
  name_ = name;
  return 0;
}

int CilStream::ReadLine(std::string& line) {
  if (!IsOpen()) return -1;
  int result = rafcc_Read(impl_->file, line);
  if (result != 0) return result;
  // Readers at other sites take at most 300 characters a line; a longer one
  // is no line of this format, and cutting it would invent records.
  if (line.size() > CilRecord::kMaxLine) {
    msg_ReportF(MSG_ERROR, "Line longer than %zu characters in file %s", CilRecord::kMaxLine, name_.c_str());
    return -1;
  }
  return 0;
}

int CilStream::Rewind() {
  if (!IsOpen()) return -1;
  if (rafcc_Seek(impl_->file, 0) != 0) return -1;
  std::string header;
  return ReadLine(header) == 0 ? 0 : -1;
}

void CilStream::Close() {
  impl_.reset();
  name_.clear();
}

bool CilStream::IsOpen() const { return impl_ != nullptr && static_cast<bool>(impl_->file); }
