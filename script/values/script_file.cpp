#include "script/values/script_file.h"

#include <optional>

#include "base/names/path_names.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/file_tests.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"

namespace {

WString WidePath(std::string_view path) {
  WString wide;
  wide.AssignEscaped(path);
  return wide;
}

// The kinds that have a name a script sees; the rest are "UNKNOWN".
constexpr int kLastNamedKind = DOC_ACTIVEXRVTX;

}  // namespace

ScriptFile::ScriptFile(std::string_view name) : name_(name), tried_(name.empty()) {}

ScriptFile::~ScriptFile() {
  // The stream is on the handle's local file: it goes first.
  if (stream_.IsOpen()) stream_.Close();
}

void ScriptFile::Open(bool quiet) {
  if (tried_) return;
  tried_ = true;
  std::optional<SilenceScope> silence;
  if (quiet) silence.emplace(SilenceScope::What::kReportsAndLines);
  // Held for the object's life: every later use of the file is of the name
  // as the script spelled it.
  if (DocTypedName::IsHeldForm(name_)) typed_ = std::make_unique<DocTypedName>(name_);
  handle_ = doc_Open(name_);
}

bool ScriptFile::RefusesWriting() {
  // A managed document's file is the store's, whatever its name ends in.
  if (handle_->source().AsManaged() != nullptr) return false;
  if (doc_RefuseDottedName(name_, "file")) return true;
  // A name in another case than the file there writes that file: its old
  // text is kept first, and the file named.
  if (kept_other_case_) return false;
  std::string path = handle_->PathName();
  if (path.empty()) return false;
  if (doc_KeepOtherCaseFile("File", name_, path) != 0) return true;
  kept_other_case_ = true;
  return false;
}

DocHandle* ScriptFile::Usable() { return failed_ == 0 ? handle_.get() : nullptr; }

int ScriptFile::OpenStream(bool read, bool append) {
  std::string path = handle_->PathName();
  if (!path.empty()) {
    WString wide = WidePath(path);
    int opened = 0;
    if (read) {
      opened = stream_.OpenRead(wide);
    } else {
      bool add = append && TextFileStream::Exists(wide) != 0;
      opened = stream_.OpenWrite(wide, 0, add ? 1 : 0, 0);
    }
    if (opened == 1) return 0;
  }
  failed_ = -1;
  std::string name;
  handle_->GetName(name);
  // Straight to the terminal: the script sees the failure as the member's
  // result, the user needs to see which file it was.
  msg_PrintStderr(read ? msg_Format("Unable to open %s.", name)
                       : msg_Format("Unable to open %s. Probably write protected.", name),
                  MSG_ERROR);
  return -1;
}

int ScriptFile::WriteLines(const std::vector<std::string>& lines, bool append) {
  Open(false);
  if (Usable() == nullptr || RefusesWriting()) return -1;
  if (OpenStream(false, append) != 0) return -1;
  for (const std::string& line : lines) {
    if (stream_.WriteLineBuffer(line) != 1) {
      failed_ = -1;
      break;
    }
  }
  int closed = stream_.Close();
  if (closed != 1) failed_ = -1;
  return failed_ != 0 ? -1 : 0;
}

int ScriptFile::Write(const std::vector<std::string>& lines) { return WriteLines(lines, false); }

int ScriptFile::Append(const std::vector<std::string>& lines) { return WriteLines(lines, true); }

int ScriptFile::ReadLines(std::vector<std::string>& out) {
  out.clear();
  if (OpenStream(true, false) != 0) return -1;
  std::string line;
  int status = 0;
  while ((status = stream_.ReadLineBuffer(line)) == 1) out.push_back(line);
  // 0 is a read error, -1 the end of the file.
  if (status == 0) failed_ = -1;
  if (stream_.IsOpen() && stream_.Close() != 1) failed_ = -1;
  if (failed_ != 0) {
    out.clear();
    return -1;
  }
  return 0;
}

int ScriptFile::Read(std::vector<std::string>& out) {
  out.clear();
  Open(false);
  if (Usable() == nullptr) return -1;
  return ReadLines(out);
}

int ScriptFile::Exists() {
  Open(true);
  if (handle_ == nullptr) return 0;
  std::string path = handle_->PathName();
  return !path.empty() && TextFileStream::Exists(WidePath(path)) != 0 ? 1 : 0;
}

int ScriptFile::Remove() {
  Open(true);
  DocHandle* handle = Usable();
  if (handle == nullptr) return -1;
  // The store keeps managed documents; a script removes them by command.
  if (handle->source().AsManaged() != nullptr) return 0;
  std::string path = handle->PathName();
  if (path.empty()) return -1;
  return TextFileStream::Delete(WidePath(path)) == 0 ? 0 : -1;
}

std::string ScriptFile::GetFilespec() {
  Open(false);
  return handle_ != nullptr ? handle_->PathName() : std::string();
}

int ScriptFile::IsValid() {
  Open(true);
  return handle_ != nullptr ? 1 : 0;
}

int ScriptFile::IsKVFile() const { return !name_.empty() && name_[0] == '(' ? 1 : 0; }

int ScriptFile::IsOrvaR6File() {
  Open(false);
  if (Usable() == nullptr) return 0;
  if (OpenStream(true, false) != 0) return 0;
  std::string line;
  int read = stream_.ReadLineBuffer(line);
  if (stream_.IsOpen()) stream_.Close();
  static constexpr char kSignature[] = {0x05, 0x18, 0x03, 0x0F};
  return read == 1 && line.size() >= 4 && line.compare(0, 4, kSignature, 4) == 0 ? 1 : 0;
}

std::string ScriptFile::Part(int flags) {
  Open(true);
  std::string out;
  if (handle_ != nullptr) handle_->GetNameParts(flags, out);
  return out;
}

std::string ScriptFile::GetName() { return Part(PATH_NAME); }

std::string ScriptFile::GetType() {
  std::string type = Part(PATH_EXTENSION);
  if (type == "." && IsKVFile() != 0) type.clear();
  return type;
}

std::string ScriptFile::GetDirectory() { return Part(PATH_DIRECTORY); }

std::string ScriptFile::GetDevice() { return Part(PATH_DRIVE); }

std::string ScriptFile::GetRoot() {
  Open(true);
  return {};
}

std::string ScriptFile::GetProduct() {
  std::string product = Part(PATH_PRODUCT);
  if (!product.empty() && product[0] == '(') product = product.substr(1, product.size() - 2);
  return product;
}

std::string ScriptFile::GetVersion() {
  std::string version = Part(PATH_VERSION);
  if (!version.empty() && version[0] == '(') version = version.substr(1, version.size() - 2);
  if (!version.empty() && version[0] == ';') version.erase(0, 1);
  return version;
}

std::string ScriptFile::GetFileVersion() { return Part(PATH_IDENTITY); }

std::string ScriptFile::GetFileName() { return Part(PATH_NAME | PATH_EXTENSION); }

std::string ScriptFile::GetFormat() {
  Open(false);
  // A document without a file has no format to detect.
  if (handle_ == nullptr || handle_->ExistsOnDisk() == 0) return "UNKNOWN";
  int kind = handle_->DetectKind();
  const char* name = kind >= DOC_UNKNOWN && kind <= kLastNamedKind ? doc_KindName(kind) : "";
  return name[0] != '\0' ? name : "UNKNOWN";
}

int ScriptFile::CopyToMe(ScriptFile& other) {
  Open(false);
  if (Usable() == nullptr || RefusesWriting()) return -1;
  std::string from = other.GetFilespec();
  std::string to = GetFilespec();
  if (from.empty() || to.empty()) return -1;
  return rafcc_CopyFile(from, to) == 1 ? 0 : -1;
}

std::int64_t ScriptFile::GetMTime(int& failed) {
  failed = -1;
  std::string path = GetFilespec();
  if (path.empty()) return 0;
  int error = 0;
  std::int64_t time = rafcc_FileTime(path, error);
  if (error != 0) return 0;
  failed = 0;
  return time;
}
