#include "base/sys/sys_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/sys/dir_index.h"
#include "base/sys/encodings.h"
#include "base/sys/sys_state.h"
#include "base/text/byte_words.h"
#include "base/text/cstr.h"
#include "base/text/escaped_text.h"

namespace {

bool LocaleIsUtf8() {
  const char* value = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    value = std::getenv(name);
    if (value && *value) break;
  }
  if (!value || !*value) return false;
  std::string lower = value;
  cstr_ToLower(lower);
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

constexpr char kEsc = 27;

// The escape code of a 16-bit character in the 8-bit form. The system's own
// codes (U+00xx, and U+E0xx, U+E1xx, U+E2xx as 0x62xx, 0x73xx, 0x78xx) are
// kept; every other character takes the code of its own value with those
// three high bytes swapped the other way (U+62xx as 0xE0xx), so that each
// character has a code of its own and a name comes back as it went out.
unsigned SwapHigh(unsigned code) {
  const unsigned high = code >> 8;
  unsigned swapped = high;
  switch (high) {
    case 0x62: swapped = 0xE0; break;
    case 0x73: swapped = 0xE1; break;
    case 0x78: swapped = 0xE2; break;
    case 0xE0: swapped = 0x62; break;
    case 0xE1: swapped = 0x73; break;
    case 0xE2: swapped = 0x78; break;
    default: break;
  }
  return (swapped << 8) | (code & 0xFF);
}

void AppendEscape(std::string& out, unsigned unit) {
  const unsigned code = SwapHigh(unit);
  out += kEsc;
  out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
}

// A byte that is not UTF-8 travels as a lone low surrogate U+DC00 + byte, a
// code no UTF-8 text produces on its own (surrogates are not UTF-8).
constexpr unsigned kRawByte = 0xDC00;

// One UTF-8 character at text[i]: its code and length, or 0 for a byte that
// does not start a well-formed sequence (overlong forms and surrogates
// included, so that every character has one spelling).
size_t DecodeUtf8(std::string_view text, size_t i, unsigned& code) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  size_t extra = 0;
  unsigned min = 0;
  if (c >= 0xC2 && c < 0xE0) {
    extra = 1, min = 0x80;
  } else if (c >= 0xE0 && c < 0xF0) {
    extra = 2, min = 0x800;
  } else if (c >= 0xF0 && c < 0xF5) {
    extra = 3, min = 0x10000;
  } else {
    return 0;
  }
  if (i + extra >= text.size()) return 0;
  code = c & (0x3F >> extra);
  for (size_t k = 1; k <= extra; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return 0;
  return extra + 1;
}

// The kernel's text in the Latin-1 form. Characters without a Latin-1 byte
// become escapes; ESC itself and U+0080 (whose byte is the euro sign's) are
// escaped too. A byte that is not UTF-8 is kept as that byte for console
// text, and escaped for names, where it must come back as the same byte.
// Plain ASCII (the usual line, the usual name) is the same text in both
// forms.
bool IsSameInBothForms(std::string_view text) {
  // Eight bytes at a time (every line read passes here): none may have the
  // high bit set or be the escape.
  const std::size_t start = bytewords_Skip(text, [](std::uint64_t word) {
    return bytewords_HasHigh(word) || bytewords_HasByte(word, static_cast<unsigned char>(kEsc));
  });
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != kEsc; });
}

// What FromUtf8 makes of a byte that is not UTF-8.
enum class RawByte { kEscape, kKeep, kRefuse };

// The decoding of FromUtf8 into `out`; false (with `out` unfinished) at the
// first byte that is not UTF-8 when such a byte is refused.
bool DecodeText(std::string_view text, RawByte raw, std::string& out) {
  out.clear();
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned code = 0;
    const size_t length = c < 0x80 ? 1 : DecodeUtf8(text, i, code);
    if (c < 0x80) code = c;
    if (length == 0) {
      if (raw == RawByte::kRefuse) return false;
      if (raw == RawByte::kKeep) {
        out += static_cast<char>(c);
      } else {
        AppendEscape(out, kRawByte + c);
      }
      ++i;
      continue;
    }
    i += length;
    if (code == 0x20AC) {
      out += '\x80';
    } else if (code == static_cast<unsigned>(kEsc) || code == 0x80) {
      AppendEscape(out, code);
    } else if (code <= 0xFF) {
      out += static_cast<char>(code);
    } else if (code < 0x10000) {
      AppendEscape(out, code);
    } else {
      code -= 0x10000;
      AppendEscape(out, 0xD800 + (code >> 10));
      AppendEscape(out, 0xDC00 + (code & 0x3FF));
    }
  }
  return true;
}

std::string FromUtf8(std::string_view text, bool keep_raw_bytes) {
  if (IsSameInBothForms(text)) return std::string(text);
  std::string out;
  DecodeText(text, keep_raw_bytes ? RawByte::kKeep : RawByte::kEscape, out);
  return out;
}

bool IsDotsOnly(std::string_view part) {
  return !part.empty() && part.find_first_not_of('.') == std::string_view::npos;
}

// Whether the name is there; when not, `error` says why.
bool Exists(const std::string& native, int& error) {
  struct stat st;
  if (::lstat(native.empty() ? "." : native.c_str(), &st) == 0) return true;
  error = errno;
  return false;
}

}  // namespace

bool sys_NamesAreUtf8() {
  SysState& state = sys_State();
  if (state.names_utf8 < 0) state.names_utf8 = LocaleIsUtf8() ? 1 : 0;
  return state.names_utf8 == 1;
}

bool sys_SetNamesUtf8(bool utf8) {
  bool previous = sys_NamesAreUtf8();
  sys_State().names_utf8 = utf8 ? 1 : 0;
  return previous;
}

std::string sys_ToNativeText(std::string_view text) {
  // Plain ASCII (the names the system makes itself) is the same text in
  // both forms.
  if (IsSameInBothForms(text)) return std::string(text);
  if (sys_NamesAreUtf8()) return sys_ToUtf8Name(text);
  // Every byte is itself, but for the escape of a raw ESC byte, which goes
  // back as that byte; escapes of other characters have no byte here and
  // stay as they are.
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kEsc && i + 2 < text.size() && text[i + 1] == '\0' && text[i + 2] == kEsc) {
      out += kEsc;
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string sys_ToUtf8Name(std::string_view text, unsigned* alone) {
  if (alone != nullptr) *alone = 0;
  if (IsSameInBothForms(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  // The code unit of the escape at text[i], or -1 when there is none.
  auto escape_at = [&](size_t i) -> long {
    if (i + 2 >= text.size()) return -1;
    if (text[i] != kEsc) return -1;
    const unsigned code = (static_cast<unsigned char>(text[i + 1]) << 8) |
                          static_cast<unsigned char>(text[i + 2]);
    return static_cast<long>(SwapHigh(code));
  };
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const long unit = c == kEsc ? escape_at(i) : -1;
    if (unit < 0) {
      wstr_AppendUtf8(out, c == 0x80 ? 0x20AC : c);
      ++i;
      continue;
    }
    i += 3;
    if (unit >= 0xD800 && unit < 0xDC00) {
      const long low = escape_at(i);
      if (low >= 0xDC00 && low < 0xE000) {
        wstr_AppendUtf8(out, 0x10000 + ((static_cast<unsigned>(unit) - 0xD800) << 10) +
                            (static_cast<unsigned>(low) - 0xDC00));
        i += 3;
        continue;
      }
    }
    if (unit >= static_cast<long>(kRawByte) + 0x80 && unit <= static_cast<long>(kRawByte) + 0xFF) {
      out += static_cast<char>(unit - kRawByte);
    } else {
      if (alone != nullptr && *alone == 0 && unit >= 0xD800 && unit < 0xE000) *alone = static_cast<unsigned>(unit);
      wstr_AppendUtf8(out, static_cast<unsigned>(unit));
    }
  }
  return out;
}

std::string sys_FromNative(std::string_view text) {
  if (sys_NamesAreUtf8()) return FromUtf8(text, false);
  return sys_FromLatin1Name(text);
}

std::string sys_FromLatin1Name(std::string_view text) {
  // Every byte of the name is a byte of the name: an ESC byte is escaped
  // itself, or it would take the two bytes after it (a '/' among them) for
  // the code of a character the name never held.
  if (text.find(kEsc) == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    if (c == kEsc) {
      AppendEscape(out, static_cast<unsigned>(kEsc));
    } else {
      out += c;
    }
  }
  return out;
}

bool sys_FromNativeName(std::string& name) {
  // Plain ASCII, the usual line, is its own form: no copy.
  if (IsSameInBothForms(name)) return true;
  if (!sys_NamesAreUtf8()) {
    name = sys_FromLatin1Name(name);
    return true;
  }
  // One pass both tells UTF-8 and decodes it.
  std::string out;
  if (DecodeText(name, RawByte::kRefuse, out)) {
    name.swap(out);
    return true;
  }
  name = sys_FromLatin1Name(name);
  return false;
}

size_t sys_FirstNonUtf8Byte(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    unsigned code = 0;
    const size_t length = static_cast<unsigned char>(text[i]) < 0x80 ? 1 : DecodeUtf8(text, i, code);
    if (length == 0) return i;
    i += length;
  }
  return std::string_view::npos;
}

std::string sys_FromUtf8Name(std::string_view text) { return FromUtf8(text, false); }

std::string sys_FromNativeText(std::string_view text) {
  if (!sys_NamesAreUtf8()) return std::string(text);
  return FromUtf8(text, true);
}

void sys_FromNativeText(std::string_view text, std::string& out) {
  if (!sys_NamesAreUtf8() || IsSameInBothForms(text)) {
    out.assign(text);
    return;
  }
  out = FromUtf8(text, true);
}

bool sys_EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // An escape's two code bytes are a character's number, not letters: they
  // compare exactly, or two different characters could pass for one.
  size_t plain = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != kEsc && b[i] != kEsc) continue;
    if (cstr_CompareNoCase(a.substr(plain, i - plain), b.substr(plain, i - plain)) != 0) return false;
    if (a.substr(i, 3) != b.substr(i, 3)) return false;
    i += 2;
    plain = i + 1;
  }
  return plain >= a.size() || cstr_CompareNoCase(a.substr(plain), b.substr(plain)) == 0;
}

std::string sys_NativePath(std::string_view name) {
  struct stat status;
  int known = 0;
  return sys_NativePath(name, status, known);
}

namespace {

std::string Join(const std::string& prefix, const std::string& part) {
  if (prefix.empty()) return part;
  if (prefix.back() == '/') return prefix + part;
  return prefix + "/" + part;
}

// Whether a component's trailing dots stay because a name typed with them
// is held (SysTypedName): `with_dots` is the name up to and including the
// component, in the kernel's form with its dots.
bool IsTypedDotted(std::string_view with_dots) {
  const std::vector<std::string>& typed = sys_State().typed_dotted;
  return std::find(typed.begin(), typed.end(), with_dots) != typed.end();
}

// The prefixes of a name that end in a component with trailing dots, each
// in the kernel's form with its dots, shortest first.
std::vector<std::string> DottedPrefixes(std::string_view name) {
  std::vector<std::string> prefixes;
  const std::string mask = esc_Masked(name);
  std::string prefix = !name.empty() && sys_IsSeparator(mask.front()) ? "/" : "";
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !sys_IsSeparator(mask[end])) ++end;
    if (end > start) {
      prefix = Join(prefix, sys_ToNativeText(name.substr(start, end - start)));
      const std::string_view masked = std::string_view(mask).substr(start, end - start);
      if (masked.back() == '.' && !IsDotsOnly(masked)) prefixes.push_back(prefix);
    }
    start = end + 1;
  }
  return prefixes;
}

// A name cut into its components in the kernel's form: separators, trailing
// dots and encoding, no look-up.
struct SplitName {
  bool absolute = false;
  bool trailing = false;
  std::vector<std::string> parts;
  std::string spelled;
};

SplitName Split(std::string_view name) {
  SplitName split;
  // Split into components; '\' and '/' both separate.
  // The separators and dots are characters: a code byte of an escape
  // (U+042F is ESC 0x04 0x2F) is neither.
  const std::string mask = esc_Masked(name);
  split.absolute = !name.empty() && sys_IsSeparator(mask.front());
  std::vector<std::string>& parts = split.parts;
  const bool any_typed = !sys_State().typed_dotted.empty();
  std::string prefix = split.absolute ? "/" : "";  // only kept while names typed with dots are held
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !sys_IsSeparator(mask[end])) ++end;
    std::string part(name.substr(start, end - start));
    if (!part.empty()) {
      std::string native;
      if (!IsDotsOnly(part)) {
        size_t kept = end;
        while (kept > start && mask[kept - 1] == '.') --kept;
        if (kept != end && any_typed) {
          std::string with_dots = sys_ToNativeText(part);
          if (IsTypedDotted(Join(prefix, with_dots))) native = std::move(with_dots);
        }
        if (native.empty()) part.resize(kept - start);
      }
      if (native.empty()) native = sys_ToNativeText(part);
      if (any_typed) prefix = Join(prefix, native);
      parts.push_back(std::move(native));
    }
    start = end + 1;
  }
  split.trailing = !name.empty() && sys_IsSeparator(mask.back()) && !parts.empty();
  split.spelled = split.absolute ? "/" : "";
  for (const std::string& part : parts) split.spelled = Join(split.spelled, part);
  if (split.trailing) split.spelled += '/';
  return split;
}

// Whether a name's components reach the kernel as they are written: then
// its spelled form is its components joined, and each component is the
// system's form of itself.
bool IsPlainName(std::string_view name) {
  // Under a locale whose names are not UTF-8 only an escape changes on the
  // way (that of an ESC byte).
  if (!sys_NamesAreUtf8()) return name.find(kEsc) == std::string_view::npos;
  return IsSameInBothForms(name);
}

// Whether a plain name is its own spelled form: '/' separators only, no
// empty component but a leading or trailing one, no component with trailing
// dots but "." and "..". The names the system makes itself (full names,
// lock lists, guards, temporary files) are all of this kind.
bool IsSpelledAlready(std::string_view name) {
  // Component by component, each found by memchr: that outruns a test of
  // every byte even though separators are a few bytes apart.
  if (name.find('\\') != std::string_view::npos) return false;
  size_t start = 0;
  for (;;) {
    const size_t slash = name.find('/', start);
    const size_t end = slash == std::string_view::npos ? name.size() : slash;
    if (end > start) {
      if (name[end - 1] == '.' && !IsDotsOnly(name.substr(start, end - start))) return false;
    } else if (slash != std::string_view::npos && start != 0) {
      return false;
    }
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

// Spelled for a name known to be plain.
std::string SpelledPlain(std::string_view name) {
  if (IsSpelledAlready(name)) return std::string(name);
  std::string spelled;
  spelled.reserve(name.size() + 1);
  if (!name.empty() && sys_IsSeparator(name.front())) spelled += '/';
  bool any = false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !sys_IsSeparator(name[end])) ++end;
    std::string_view part = name.substr(start, end - start);
    if (!part.empty()) {
      if (!spelled.empty() && spelled.back() != '/') spelled += '/';
      if (!IsDotsOnly(part) && part.back() == '.') {
        const std::string_view with_dots = part;
        while (part.back() == '.') part.remove_suffix(1);
        if (!sys_State().typed_dotted.empty() && IsTypedDotted(spelled + std::string(with_dots))) part = with_dots;
      }
      spelled.append(part);
      any = true;
    }
    start = end + 1;
  }
  if (any && sys_IsSeparator(name.back())) spelled += '/';
  return spelled;
}

// Split(name).spelled, built in one pass without cutting the name into
// strings: every file operation spells its name this way first, and the
// components are needed only when the name is not there as spelled. A name
// whose text changes on the way to the kernel's form takes Split.
std::string Spelled(std::string_view name) {
  if (!IsPlainName(name)) return Split(name).spelled;
  return SpelledPlain(name);
}

// sys_NativePath; `spelled_error` is the errno of an lstat(2) of the name as
// spelled that the caller has just made, or 0 when none was made.
std::string Resolve(std::string_view name, struct stat& status, int& known, int spelled_error) {
  known = 0;
  const bool plain = IsPlainName(name);
  if (plain) {
    // The usual name: one look as spelled, and when only its last component
    // is missing, one look-up in its directory, with no components cut.
    std::string spelled = SpelledPlain(name);
    if (spelled.empty() || spelled == "/") return spelled;
    if (spelled_error == 0) {
      if (::lstat(spelled.c_str(), &status) == 0) {
        known = 1;
        return spelled;
      }
      spelled_error = errno;
    }
    const size_t slash = spelled.rfind('/');
    const std::string_view last = std::string_view(spelled).substr(slash == std::string::npos ? 0 : slash + 1);
    if (!last.empty() && !IsDotsOnly(last)) {
      const std::string dir = slash == std::string::npos ? std::string() : spelled.substr(0, slash == 0 ? 1 : slash);
      std::string found;
      const int matched = sys_FindNoCase(dir, std::string(last), found);
      if (matched == 1) return Join(dir, found);
      if (matched == 0) {
        if (spelled_error == ENOENT) known = -1;
        return spelled;
      }
    }
  }
  const SplitName split = Split(name);
  const std::vector<std::string>& parts = split.parts;
  const bool trailing = split.trailing;
  const std::string& spelled = split.spelled;
  std::string native = split.absolute ? "/" : "";
  const auto join = Join;
  if (parts.empty()) return spelled;
  if (spelled_error == 0) {
    if (::lstat(spelled.c_str(), &status) == 0) {
      known = 1;
      return spelled;
    }
    spelled_error = errno;
  }
  int missing_error = spelled_error;  // why the component being matched is not there as spelled

  // Most often only the last component is missing (a file about to be
  // made, a lock that is not there). The look-up ignoring case takes the
  // status of its directory anyway, so the directory is not asked about
  // first; a directory that cannot be looked at takes the walk below.
  if (!plain && !trailing && !IsDotsOnly(parts.back())) {
    std::string dir = native;
    for (size_t k = 0; k + 1 < parts.size(); ++k) dir = join(dir, parts[k]);
    std::string found;
    const int matched = sys_FindNoCase(dir, sys_FromNative(parts.back()), found);
    if (matched == 1) return join(dir, found);
    if (matched == 0) {
      if (missing_error == ENOENT) known = -1;
      return join(dir, parts.back());
    }
  }

  // Not there as spelled. A path resolves only through its directories, so
  // the components that exist as spelled are a leading run: find its end
  // from the back, where a new file's directory usually already is, instead
  // of asking for every directory from the root.
  size_t exact = parts.size() - 1;
  std::string prefix;
  for (; exact > 0; --exact) {
    prefix = native;
    for (size_t k = 0; k < exact; ++k) prefix = join(prefix, parts[k]);
    int error = 0;
    if (Exists(prefix, error)) break;
    missing_error = error;
  }
  if (exact > 0) native = prefix;
  // The component after that run was just found missing as spelled (unless
  // only the trailing separator made the whole name fail).
  const bool first_known_missing = !(trailing && exact + 1 == parts.size());

  // Match each missing component against the existing entries ignoring
  // case; from the first component that matches nothing on, the name keeps
  // the case it was given (a new file).
  for (size_t i = exact; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string candidate = join(native, part);
    if (IsDotsOnly(part) || ((i != exact || !first_known_missing) && Exists(candidate, missing_error))) {
      native = candidate;
      continue;
    }
    std::string found;
    const int matched = sys_FindNoCase(native, sys_FromNative(part), found);
    if (matched != 1) found.clear();
    if (found.empty()) {
      // Neither as spelled nor in another case: nothing below it can be
      // there either, which callers asking about the file need not ask
      // the kernel again.
      if (matched == 0 && missing_error == ENOENT) known = -1;
      for (size_t k = i; k < parts.size(); ++k) native = join(native, parts[k]);
      break;
    }
    native = join(native, found);
  }
  if (trailing) native += '/';
  return native;
}

}  // namespace

std::string sys_SpelledPath(std::string_view name) { return Spelled(name); }

std::string sys_NativePath(std::string_view name, struct stat& status, int& known) {
  return Resolve(name, status, known, 0);
}

std::string sys_NativePathOfMissing(std::string_view name, int spelled_error, int& known) {
  struct stat status;
  return Resolve(name, status, known, spelled_error == 0 ? ENOENT : spelled_error);
}

int sys_ReadDir(std::string_view directory, std::vector<std::string>& names) {
  std::vector<std::string> native;
  if (sys_ReadNativeDir(sys_NativePath(directory), native) != 0) return -1;
  for (const std::string& entry : native) names.push_back(sys_FromNative(entry));
  return 0;
}

std::string sys_CurrentDir() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  if (!cwd) return "";
  return sys_FromNative(cwd.get());
}

std::string& rafcc_TrimName(std::string& name) {
  // The dots and separators are characters: a final escape's code bytes are
  // neither (U+042E is ESC 0x04 0x2E, U+042F ESC 0x04 0x2F).
  const std::string mask = esc_HasEscape(name) ? esc_Masked(name) : std::string();
  const std::string_view look = mask.empty() ? std::string_view(name) : std::string_view(mask);
  if (!look.empty() && look.back() == '.') {
    // A last component of dots alone is no name with a trailing dot: "."
    // and ".." name directories, and "..." is the file of that name, which
    // would become the parent directory with one dot less.
    size_t slash = look.find_last_of("\\/");
    std::string_view last = look.substr(slash == std::string::npos ? 0 : slash + 1);
    // A name typed with its dot keeps it (SysTypedName).
    const bool typed = !sys_State().typed_dotted.empty() && [&name] {
      const std::vector<std::string> prefixes = DottedPrefixes(name);
      return !prefixes.empty() && IsTypedDotted(prefixes.back());
    }();
    if (!IsDotsOnly(last) && !typed) name.pop_back();
  }
  if (name.size() > 3 && sys_IsSeparator(look[name.size() - 1])) name.pop_back();
  return name;
}

std::string rafcc_TrimmedName(std::string_view name) {
  std::string copy(name);
  rafcc_TrimName(copy);
  return copy;
}

std::string rafcc_StripSeparator(std::string_view name) {
  std::string out(name);
  if (out.empty() || !sys_IsSeparator(out.back())) return out;
  if (esc_HasEscape(out) && !sys_IsSeparator(esc_Masked(out).back())) return out;
  bool root = out.size() <= 2 || (out.size() == 3 && out[1] == ':');
  if (!root) out.pop_back();
  return out;
}

SysTypedName::SysTypedName(std::string_view name) {
  kept_ = DottedPrefixes(name);
  std::vector<std::string>& typed = sys_State().typed_dotted;
  typed.insert(typed.end(), kept_.begin(), kept_.end());
}

SysTypedName::~SysTypedName() {
  std::vector<std::string>& typed = sys_State().typed_dotted;
  for (const std::string& prefix : kept_) {
    // The latest such entry: a scope inside this one may hold the same.
    const auto found = std::find(typed.rbegin(), typed.rend(), prefix);
    if (found != typed.rend()) typed.erase(std::next(found).base());
  }
}

bool SysTypedName::HasDottedComponent(std::string_view name) {
  // A name without an escape (the usual one) is its own mask.
  const std::string masked = esc_HasEscape(name) ? esc_Masked(name) : std::string();
  const std::string_view mask = masked.empty() ? name : std::string_view(masked);
  size_t start = 0;
  while (start <= mask.size()) {
    size_t end = start;
    while (end < mask.size() && !sys_IsSeparator(mask[end])) ++end;
    const std::string_view part = mask.substr(start, end - start);
    if (!part.empty() && part.back() == '.' && !IsDotsOnly(part)) return true;
    start = end + 1;
  }
  return false;
}
