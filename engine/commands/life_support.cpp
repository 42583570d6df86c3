// Services the life-cycle commands share: identities, entry files, copies,
// and the attribute hooks.
#include "base/db/cil_files.h"
#include "base/doc/line_format.h"
#include "base/sys/file_io.h"
#include "base/sys/file_tests.h"
#include "base/names/path_names.h"
#include "base/sys/file_ops.h"
#include "base/text/message.h"
#include "engine/commands/life.h"
#include "engine/product_checks.h"

int life_ParseIdentity(const char* context, std::string_view text, VersionSpec& spec) {
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  if (start >= text.size() || text[start] != '(' || spec.Parse(text) != 0) {
    msg_ReportF(MSG_ERROR, "%s: illegal document identity: %s", context,
                std::string(text).c_str());
    return -1;
  }
  if (spec.product.empty() || spec.path.empty()) {
    msg_ReportF(MSG_ERROR, "%s: specify product name and document name", context);
    return -1;
  }
  // The path becomes a file name in the store: it may not climb out of it.
  if (!cil_IsSafeName(spec.path) || !cil_IsSafeName(spec.product)) {
    msg_ReportF(MSG_ERROR, "%s: illegal document identity: %s", context,
                std::string(text).c_str());
    return -1;
  }
  return 0;
}

std::string life_VersionOr(const VersionSpec& spec) {
  return spec.version.empty() ? std::string("#default") : spec.version;
}

int life_EntryPath(CilModel& model, std::string& path) {
  CilRecord version;
  version.Parse(model.VersionText());
  CilRecord entry;
  entry.Parse(model.EntryText());
  return cil_DocumentPath(model.ProductRecord(), version, entry, path);
}

int life_FindNoLineVersion(CilModel& model) {
  if (model.FirstVersion() != 0) return -1;
  do {
    if (model.VersionLine().empty() && model.VersionName().empty()) return 0;
  } while (model.NextVersion() == 0);
  return -1;
}

int life_ResolveDocument(const char* context, std::string_view name, ResolvedDocument& out,
                         bool quiet) {
  out = ResolvedDocument();
  size_t start = 0;
  while (start < name.size() && name[start] == ' ') ++start;
  if (start < name.size() && name[start] == '(') {
    if (life_ParseIdentity(context, name, out.spec) != 0) return -1;
    out.managed = true;
    CilModel model;
    CheckFlags flags;
    flags.item_must_be_document = true;
    int found = 0;
    {
      LevelMaskScope silent(quiet ? 0 : msg_LevelMask());
      found = CheckProductVersion(context, model, out.spec.product, life_VersionOr(out.spec),
                                  out.spec.path, out.spec.id, flags);
    }
    if (found != 0) return -1;
    out.spec.path = model.EntryName();
    out.spec.id = model.EntryVersionId();
    out.version = model.VersionName();
    out.spec.version = out.version;
    out.location = model.ProductLocation();
    out.released = model.EntryFileNumber() > 0;
    return life_EntryPath(model, out.path);
  }
  int error = 0;
  out.path = name.empty() ? std::string() : path_FullShortName(name, "", error);
  if (out.path.empty() || error != 0) {
    msg_ReportF(MSG_ERROR, "%s: illegal file name: %s", context, std::string(name).c_str());
    return -1;
  }
  return 0;
}

int life_CopyFile(std::string_view from, std::string_view to) {
  LevelMaskScope quiet(0);
  return rafcc_CopyFile(from, to, true) == 1 ? 0 : -1;
}

namespace {

int ReadAll(std::string_view path, std::string& bytes) {
  SysFile file;
  std::string message;
  int not_found = 0;
  if (rafcc_OpenRead(file, path, message, not_found) != 0) return -1;
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
  return std::ferror(file.get()) ? -1 : 0;
}

// The identity word of the line formats and what follows it rewritten.
bool RewriteIdentity(std::string& text, std::string_view identity) {
  static constexpr std::string_view kWord = "%(%identity)";
  if (text.compare(0, kWord.size(), kWord) != 0) return false;
  size_t end = kWord.size();
  while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
  text = text.substr(0, end) + "= " + std::string(identity);
  return true;
}

}  // namespace

int life_CopyWithIdentity(std::string_view from, std::string_view to, std::string_view identity) {
  std::string bytes;
  if (ReadAll(from, bytes) != 0) return -1;
  const size_t first_end = bytes.find('\n');
  std::string first = bytes.substr(0, first_end);
  if (!first.empty() && first.back() == '\r') first.pop_back();
  const int kind = lfmt_KindOfSignature(first);
  if (kind != LFMT_R5 && kind != LFMT_R6) return life_CopyFile(from, to);

  // Line by line up to the first embedded object, whose binary information
  // is no line and goes over byte for byte with the rest.
  std::string out = bytes.substr(0, first_end == std::string::npos ? bytes.size() : first_end + 1);
  size_t pos = out.size();
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    const size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) end = bytes.size();
    size_t text_end = end;
    if (text_end > pos && bytes[text_end - 1] == '\r') --text_end;
    const std::string_view line(bytes.data() + pos, text_end - pos);
    DocEntry entry;
    entry.Reset();
    if (lfmt_DecodeLine(entry, line, nullptr, 0, 0, kind, 0, 0) != 0 ||
        entry.entry_class == ENTRY_CLASS_BINARY) {
      break;
    }
    std::string encoded;
    if (RewriteIdentity(entry.text, identity) &&
        lfmt_EncodeEntry(entry, encoded, nullptr, 0, 0, kind, 0) == 0) {
      out += encoded;
      out.append(bytes, text_end, next - text_end);
    } else {
      out.append(bytes, pos, next - pos);
    }
    pos = next;
  }
  out.append(bytes, pos, std::string::npos);

  int error = 0;
  const std::int64_t time = rafcc_FileTime(from, error);
  {
    LevelMaskScope quiet(0);
    SysFile file;
    if (rafcc_Open(file, to, 0, 1, 0, 0) != 0) return -1;
    if (std::fwrite(out.data(), 1, out.size(), file.get()) != out.size()) return -1;
    if (rafcc_Close(file) != 0) return -1;
  }
  if (error == 0) rafcc_SetFileTime(to, time);
  return 0;
}

// The attribute hooks: nothing to keep in step while no attribute files are
// written by this build.
int life_CreateProductAttributes(std::string_view, std::string_view) { return 0; }
int life_CreateVersionAttributes(std::string_view, std::string_view) { return 0; }
int life_DeleteVersionAttributes(std::string_view, std::string_view) { return 0; }
int life_DeleteProductAttributes(std::string_view) { return 0; }
int life_ForgetDocumentAttributes(std::string_view, std::string_view, std::string_view,
                                  std::string_view, bool) {
  return 0;
}
int life_CopyDocumentAttributes(std::string_view, std::string_view, std::string_view,
                                std::string_view, std::string_view, std::string_view, bool) {
  return 0;
}
