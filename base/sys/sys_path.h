// The path boundary: how the system's names become the names the kernel sees.
//
// Inside the system a file name is 8-bit text in the system's Latin-1 form
// (byte 0x80 is the euro sign) and may use '\' or '/' as separators. On its
// way to the kernel (sys_NativePath) a name gets '/' separators, loses the
// trailing dots of its components (inside the system a name without an
// extension ends in a dot, and nothing the system makes ends in one), is
// recoded to UTF-8 when the locale is UTF-8, and, when it does not exist as
// spelled, is matched component by component against the existing entries
// ignoring case. A name the user typed with a trailing dot is another
// matter: it names the file of exactly that name, and the program that
// took it keeps its dots with a SysTypedName. Names coming back from the
// kernel (sys_FromNative) are recoded the other way.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Whether names, environment values and console text are UTF-8 on the
// kernel side. Read from LC_ALL, LC_CTYPE, LANG (the first that is set) on
// first use; tests may force it. Returns the previous setting.
bool sys_NamesAreUtf8();
bool sys_SetNamesUtf8(bool utf8);

// Latin-1 form <-> the kernel's encoding of texts (no path rules). A
// character outside Latin-1 travels as an escape of the 8-bit form (ESC and
// a two-byte code), so a name comes back from the kernel and goes out again
// as the same bytes: never as '?', never as another file's name. Names keep
// even bytes that are not UTF-8 (as escapes); console text and the output
// of programs (sys_FromNativeText) keep such a byte as the Latin-1
// character it is. Under a locale whose names are not UTF-8 a name's every
// byte is itself, but for an ESC byte, which travels as its own escape so
// that it never starts the escape of a character the name does not hold.
std::string sys_ToNativeText(std::string_view text);
std::string sys_FromNative(std::string_view text);
std::string sys_FromNativeText(std::string_view text);
// A name whose every byte is the Latin-1 character it is, as sys_FromNative
// takes a name under a locale that is not UTF-8: an ESC byte escaped, every
// other byte kept.
std::string sys_FromLatin1Name(std::string_view text);
// A name in place as sys_FromNative gives it, but for a name that is not
// UTF-8 throughout (by the rules sys_FromNative decodes it with: one
// spelling a character, no surrogate) under a UTF-8 locale: that one is
// taken as Latin-1 (sys_FromLatin1Name) and the answer is false. A name of
// plain ASCII is left as it is, without a copy.
bool sys_FromNativeName(std::string& name);
// Where a text stops being UTF-8 by the rules sys_FromNative decodes with:
// the offset of the first byte that starts no well-formed character, or
// npos for a text that is UTF-8 throughout.
size_t sys_FirstNonUtf8Byte(std::string_view text);
// A name given in UTF-8 whatever the locale (a peer's name) in the system's
// form, escaped as sys_FromNative escapes it under a UTF-8 locale.
std::string sys_FromUtf8Name(std::string_view text);
// The other way: a name in the system's form as UTF-8 whatever the locale
// (what a peer that takes UTF-8 names is sent), as sys_ToNativeText gives it
// under a UTF-8 locale: a byte that came in as no UTF-8 goes back as that
// byte. When `alone` is given it is set to the first half of a surrogate
// pair that stands alone (a unit no UTF-8 text holds), else to 0.
std::string sys_ToUtf8Name(std::string_view text, unsigned* alone = nullptr);
// The same into out, whose storage serves again (a loop reading lines).
void sys_FromNativeText(std::string_view text, std::string& out);

// A name as the kernel should see it: separators, trailing dots, encoding
// and the case-insensitive fallback for parts that exist.
std::string sys_NativePath(std::string_view name);
// The same, with what the look-up learned of the file on its way, so that a
// caller asking about it need not ask the kernel again: `known` 1 when the
// name exists as spelled and `status` holds what lstat(2) said of it, -1
// when the name is not there (stat would fail with ENOENT), else 0.
std::string sys_NativePath(std::string_view name, struct stat& status, int& known);
// The name in the kernel's form as spelled (separators, trailing dots,
// encoding), without asking the kernel anything: a call that finds the file
// under it needs no look-up first.
std::string sys_SpelledPath(std::string_view name);
// sys_NativePath for a name whose spelled form an lstat(2) the caller has
// just made did not find, failing with `spelled_error`.
std::string sys_NativePathOfMissing(std::string_view name, int spelled_error, int& known);

// A name as the user typed it, held for a run: while the scope lives, the
// trailing dots of its components reach the kernel as typed, in the name
// itself and in every name under one of its folders (an output beside a
// typed "dir./in."), so that "in." is the file of exactly that name, there
// or not, and never the "in" beside it. Every other name still loses such
// dots. A name without such a component keeps nothing. Scopes nest; each
// takes back only what it kept.
class SysTypedName {
 public:
  explicit SysTypedName(std::string_view name);
  ~SysTypedName();
  SysTypedName(SysTypedName&& other) noexcept : kept_(std::move(other.kept_)) { other.kept_.clear(); }
  SysTypedName(const SysTypedName&) = delete;
  SysTypedName& operator=(const SysTypedName&) = delete;
  SysTypedName& operator=(SysTypedName&&) = delete;
  // Whether the name has a component that ends in a dot (not "." or "..").
  static bool HasDottedComponent(std::string_view name);

 private:
  std::vector<std::string> kept_;
};

// 1 when c is '\' or '/'.
inline bool sys_IsSeparator(char c) { return c == '\\' || c == '/'; }

// Equal ignoring case in the Latin-1 form (cstr_CompareNoCase); escapes
// compare exactly.
bool sys_EqualNoCase(std::string_view a, std::string_view b);

// The names in a directory (without "." and ".."), in the system's form and in
// the kernel's order. 0, or -1 with errno set.
int sys_ReadDir(std::string_view directory, std::vector<std::string>& names);

// The current directory in the system's form, ending without a separator
// (except "/"); "" when it cannot be read.
std::string sys_CurrentDir();

// Drops one trailing "." (never from a last component of dots alone) and then a
// trailing separator when more than 3 characters remain; returns the name.
std::string& rafcc_TrimName(std::string& name);
std::string rafcc_TrimmedName(std::string_view name);
// Drops a trailing separator unless the name is a root: one separator alone,
// two characters, or a drive letter, ':' and a separator.
std::string rafcc_StripSeparator(std::string_view name);
