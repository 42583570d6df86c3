#include "base/doc/doc_handle.h"

#include <array>

#include "base/doc/doc_names.h"
#include "base/doc/format_detect.h"
#include "base/doc/link_source.h"
#include "base/doc/list_sources.h"
#include "base/doc/managed_source.h"
#include "base/doc/plain_source.h"
#include "base/doc/typed_names.h"
#include "base/doc/web_connection.h"
#include "base/doc/web_source.h"
#include "base/names/convert_table.h"
#include "base/names/identity_text.h"
#include "base/names/path_names.h"
#include "base/names/settings_source.h"
#include "base/sys/encodings.h"
#include "base/sys/file_tests.h"
#include "base/text/cstr.h"
#include "base/text/escaped_text.h"
#include "base/text/message.h"
#include "base/text/wchar.h"
#include "base/text/wstring.h"

namespace {

constexpr std::array<const char*, 15> kKindNames = {
    "",     "UNKNOWN",  "ORVAML",  "FLAT", "ORVAR5", "ORVAR6",  "SGML",       "HTML",
    "IMAGE", "WILD", "FLATORVA", "SGMLTEXT", "XML", "PLUGIN", "ACTIVEXRVTX",
};

std::string_view TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The two code bytes of an escape (a character outside Latin-1) are no
// pattern characters: U+4E2A is ESC 0x4E 0x2A.
bool HasWildcard(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kEscapeByte) {
      i += 2;
    } else if (text[i] == '*' || text[i] == '?') {
      return true;
    }
  }
  return false;
}

// A name that holds '*' or '?' and is a file as it is spelt: the file, not
// a listing of the names the pattern matches.
bool IsLiteralFile(const std::string& url) {
  std::string path = url;
  url_ToPath(path);
  int error = 0;
  return rafcc_Exists(path) && rafcc_IsDir(path, error) != 1;
}

// A name relative to a managed base identity: what the name leaves out is
// taken from the base ("doc2.txt" against "(p;v)doc1.txt").
char ClassifyRelativeIdentity(const std::string& given, const std::string& base, std::string& out) {
  std::string text = given.starts_with("(") ? given : "()" + given;
  VersionSpec spec;
  if (spec.Parse(text) != 0) return NAME_NONE;
  if (base.starts_with("(")) {
    VersionSpec base_spec;
    if (base_spec.Parse(base) != 0) return NAME_NONE;
    std::string product = spec.product.empty() ? base_spec.product : spec.product;
    // A version travels with its product: another product keeps the
    // name's own (maybe empty) version.
    bool own_version = !spec.version.empty() || !spec.id.empty() ||
                       (!spec.product.empty() && cstr_CompareNoCase(spec.product, base_spec.product) != 0);
    std::string version = own_version ? spec.version : base_spec.version;
    std::string stem = spec.PathStem();
    if (stem.empty()) stem = base_spec.PathStem();
    std::string extension = spec.PathExtension();
    std::string completed = "(" + product + ";" + version + ")" + stem +
                            (extension.empty() ? std::string() : "." + extension) + ";" + spec.id;
    if (spec.Parse(completed) != 0) return NAME_NONE;
  }
  out = spec.Format();
  if (HasWildcard(given) || spec.product.empty() || spec.path.empty()) return NAME_MANAGED_LIST;
  return NAME_MANAGED;
}

}  // namespace

const char* doc_KindName(int kind) {
  if (kind < 0 || kind >= static_cast<int>(kKindNames.size())) return "";
  return kKindNames[kind];
}

std::string DocHandle::PathName() {
  std::string path;
  GetPath(path);
  return path;
}

int DocHandle::ExistsOnDisk() {
  std::string path;
  if (GetPath(path) != 0) return 0;
  return rafcc_Exists(path) ? 1 : 0;
}

void DocHandle::SetEncoding(int encoding) {
  if (encoding == ENC_UTF16_SWAPPED)
    encoding_ = ENC_UTF16;
  else if (encoding == ENC_UNKNOWN)
    encoding_ = ENC_LATIN1;
  else
    encoding_ = encoding;
}

std::unique_ptr<UncDocReader> DocHandle::OpenRead(int encoding) {
  return doc_NewFileReader(this, std::string_view(PathName()), encoding == ENC_UNKNOWN ? ENC_LATIN1 : encoding);
}

std::unique_ptr<UncDocReader> DocHandle::OpenRegularForReading(int encoding, int& result) {
  const std::string path = PathName();
  auto reader =
      doc_NewRegularFileReader(this, std::string_view(path), encoding == ENC_UNKNOWN ? ENC_LATIN1 : encoding);
  result = reader->Open();
  if (result == 0) return reader;
  // The reader keeps its reason to itself (a missing file is an ordinary
  // answer to its callers); a file of another kind is named, since it would
  // otherwise pass for a missing one.
  struct stat status {};
  if (!path.empty() && sys_Stat(path, status) == 0 && !S_ISREG(status.st_mode))
    msg_ReportF(MSG_ERROR, "Open file: %s: %s", path, sys_OpenError(EINVAL, true));
  return nullptr;
}

std::unique_ptr<UncDocWriter> DocHandle::OpenWrite(int append, int backup, int kind) {
  return doc_NewFileWriter(this, std::string_view(PathName()), crlf_, append, backup, kind, encoding_);
}

int DocHandle::DetectKind() {
  if (kind_ != DOC_UNKNOWN) return kind_;
  kind_ = DOC_FLAT;
  if (source_->flags() & DOCSRC_LISTING) return kind_ = DOC_WILD;
  std::string path;
  if (GetPath(path) != 0) return kind_;
  std::string first, second;
  {
    auto reader = OpenRead(4);
    if (reader->Open() == 0) {
      WString entry;
      if (reader->ReadEntry(entry) == 0) {
        first = entry.ToEscaped();
        WString next;
        if (reader->ReadEntry(next) == 0) second = next.ToEscaped();
      }
      reader->Close();
    }
  }
  std::string file_name;
  GetFileName(file_name);
  int kind = DOC_UNKNOWN;
  fmt_DetectKind(kind, file_name, path, first, second);
  return kind_ = kind;
}

void DocHandle::GetNameParts(int flags, std::string& out) {
  out.clear();
  std::string text;
  int got = source_->AsManaged() ? GetUrl(text) : GetPath(text);
  if (got != 0) return;
  out = path_SelectParts(text, flags);
}

void DocHandle::GetParts(int flags, std::string& out) {
  if (source_->AsManaged()) {
    GetNameParts(flags, out);
    return;
  }
  out.clear();
  std::string url;
  if (GetUrl(url) != 0) return;
  UrlParts parts;
  url_Split(parts, url);
  url_SelectParts(parts, flags, out);
}

std::int64_t DocHandle::GetModTime(int& status) {
  status = -1;
  std::string path;
  if (GetPath(path) != 0) return 0;
  int error = 0;
  std::int64_t time = rafcc_FileTime(path, error);
  if (error != 0) return 0;
  status = 0;
  return time;
}

int DocHandle::SetModTime(std::int64_t time) {
  std::string path;
  if (GetPath(path) != 0) return -1;
  return rafcc_SetFileTime(path, time) == 0 ? 0 : -1;
}

int doc_Touch(DocHandle& document) {
  std::string path;
  if (int rc = document.GetPath(path)) return rc;
  return rafcc_Touch(path);
}

char name_Classify(std::string_view name_in, std::string_view base_in, std::string& out) {
  // A name typed with blanks at its ends is that file's (typed_names.h).
  std::string name(doc_IsTypedWithBlanks(name_in) ? name_in : TrimBlanks(name_in));
  std::string base(TrimBlanks(base_in));
  if (!name_ExpandLogical(name) || !name_ExpandLogical(base)) return NAME_NONE;
  if (name.empty()) std::swap(name, base);
  name_MapToServer(name);
  name_MapToServer(base);

  if (name.starts_with("(") && base.empty()) {
    VersionSpec spec;
    if (spec.Parse(name) != 0) return NAME_NONE;
    out = spec.Format();
    if (name == "()" || spec.path.empty() || HasWildcard(name)) return NAME_MANAGED_LIST;
    return NAME_MANAGED;
  }
  if ((name.starts_with("(") && !base.empty()) ||
      (esc_Masked(name).find_first_of("/\\") == std::string::npos && base.starts_with("(")))
    return ClassifyRelativeIdentity(name, base, out);

  // A file or web name: mounted directories first, then URL form, then the
  // name resolved against the base (the current directory without one).
  const ConvertTable& table = convert_Global();
  table.Convert(name);
  table.Convert(base);
  if (base.empty()) {
    url_Absolute(name);
    // A name that is a URL now (an absolute path became one) resolves
    // without a base: the current directory is asked for the others only.
    UrlParts parts;
    url_Split(parts, name);
    if (name.empty() || parts.scheme.empty()) url_CurrentDir(base);
  } else {
    if (esc_Masked(base).find_first_of("/:") == std::string::npos) {
      std::string directory;
      url_CurrentDir(directory);
      base = directory + base;
    }
    if (!name.empty()) url_FileUrl(name);
    url_Absolute(base);
  }
  std::string canonical;
  url_Resolve(name, base, canonical);
  char letter = NAME_NONE;
  if (canonical.starts_with("file:"))
    letter = NAME_FILE;
  else if (canonical.starts_with("http:"))
    letter = NAME_WEB;
  else if (canonical.starts_with("javascript:"))
    letter = NAME_LINK;
  if (letter != NAME_NONE) out = std::move(canonical);
  return letter;
}

namespace {

std::unique_ptr<DocSource> NewSource(std::string_view name, std::string_view base_name, std::string_view link_target,
                                     bool listing, bool literal) {
  std::string canonical;
  char letter = name_Classify(name, base_name, canonical);
  std::string base(base_name);
  switch (letter) {
    case NAME_MANAGED: {
      // A host that cannot serve managed documents now says so by its state.
      CommandInterface* host = doc_CommandInterface();
      if (host && host->State() != 0) return nullptr;
      return std::make_unique<ManagedSource>(canonical, base);
    }
    case NAME_WEB: {
      // Sent as typed, in UTF-8: a character outside ASCII is no byte of
      // the system's own form on the wire, and no code byte of an escape
      // splits the URL afterwards.
      auto source = std::make_unique<WebSource>(canonical, base);
      // A character that cannot be sent has been reported.
      if (!source->sendable()) return nullptr;
      return source;
    }
    case NAME_MANAGED_LIST: return std::make_unique<ManagedListSource>(canonical, base);
    case NAME_LINK: return std::make_unique<LinkSource>(canonical, base, std::string(link_target));
    case NAME_FILE: {
      // A file URL has no query: a '?' in it is a wildcard of the path.
      if (canonical == "file:///" ||
          (!literal && HasWildcard(std::string_view(canonical).substr(5)) && !IsLiteralFile(canonical)))
        return std::make_unique<FileListSource>(canonical, base);
      if (listing) {
        std::string path = canonical;
        url_ToPath(path);
        int error = 0;
        if (rafcc_IsDir(path, error) == 1) {
          canonical += canonical.ends_with("/") ? "*" : "/*";
          return std::make_unique<FileListSource>(canonical, base);
        }
      }
      return std::make_unique<PlainFileSource>(canonical, base);
    }
    default:
      // A web name of a scheme this system does not speak (https, ftp)
      // would otherwise fail without a word.
      if (names_IsUrl(name)) {
        std::string_view scheme = name.substr(0, name.find(':'));
        msg_ReportF(MSG_ERROR, "Open file: %s: the scheme %.*s is not supported (only http)",
                    std::string(name), static_cast<int>(scheme.size()), scheme.data());
      }
      return nullptr;
  }
}

}  // namespace

std::unique_ptr<DocSource> doc_NewSource(std::string_view name, std::string_view base_name,
                                         std::string_view link_target, bool listing) {
  return NewSource(name, base_name, link_target, listing, false);
}

std::unique_ptr<DocHandle> doc_Open(std::string_view name, std::string_view base_name, bool listing,
                                    std::string_view link_target) {
  auto source = doc_NewSource(name, base_name, link_target, listing);
  if (!source) return nullptr;
  return std::make_unique<DocHandle>(std::move(source));
}

std::unique_ptr<DocHandle> doc_OpenFile(std::string_view name, std::string_view base_name) {
  auto source = NewSource(name, base_name, "", false, true);
  if (!source) return nullptr;
  return std::make_unique<DocHandle>(std::move(source));
}
