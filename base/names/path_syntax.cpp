#include "base/names/path_syntax.h"

#include "base/names/path_parts.h"
#include "base/text/escaped_text.h"
#include "base/text/latin1.h"

template <typename Same>
std::optional<size_t> FileSpec::MatchChars(std::string_view name, Same same) const {
  if (name.size() < text_.size()) return std::nullopt;
  if (!escaped_) {
    // A text without an escape: no character of it is `same` as an ESC, so
    // the comparison stops where an escape of the name starts, before its
    // code bytes.
    for (size_t i = 0; i < text_.size(); ++i)
      if (!same(text_[i], name[i])) return std::nullopt;
    return text_.size();
  }
  for (size_t i = 0; i < text_.size();) {
    const size_t length = esc_CharLength(text_, i);
    // An escape is one character, equal only to itself: its code bytes
    // are neither letters nor separators (U+0441 is not U+0461, U+045C no
    // '\').
    if (length == 3 || esc_CharLength(name, i) == 3) {
      if (name.substr(i, length) != std::string_view(text_).substr(i, length) || esc_CharLength(name, i) != length)
        return std::nullopt;
    } else if (!same(text_[i], name[i])) {
      return std::nullopt;
    }
    i += length;
  }
  return text_.size();
}

namespace {

char Upper(char c) { return static_cast<char>(latin1_Upper(static_cast<unsigned char>(c))); }

// Directory specifications (DOS and Unix) match only up to a component
// boundary, so "/usr/proj" does not take "/usr/projects" over; a drive or
// device ("c:") is its own boundary.
bool AtBoundary(const FileSpec& spec, std::string_view name, size_t len) {
  if (spec.EndsWith(':')) return true;
  return len == name.size() || path_IsSeparator(name[len]);
}

class DosFileSpec : public FileSpec {
 public:
  SpecKind Kind() const override { return SpecKind::Dos; }
  // Input may use either separator; '\' is what this syntax writes.
  bool IsSeparatorAt(std::string_view text, size_t pos) const override { return path_IsSeparator(text[pos]); }
  char SeparatorChar(bool) const override { return '\\'; }
  std::optional<size_t> MatchStart(std::string_view name) const override {
    auto length = MatchChars(name, [](char a, char b) {
      return (path_IsSeparator(a) && path_IsSeparator(b)) || Upper(a) == Upper(b);
    });
    if (!length || !AtBoundary(*this, name, *length)) return std::nullopt;
    return length;
  }
  void SetText(std::string_view text, std::string_view mask) override {
    Keep(text, mask);
    if (text.size() > 1 && EndsWith('\\')) DropLast();
  }
};

class UnixFileSpec : public FileSpec {
 public:
  SpecKind Kind() const override { return SpecKind::Unix; }
  bool IsSeparatorAt(std::string_view text, size_t pos) const override { return text[pos] == '/'; }
  char SeparatorChar(bool) const override { return '/'; }
  std::optional<size_t> MatchStart(std::string_view name) const override {
    if (name.substr(0, text_.size()) != text_) return std::nullopt;
    if (!AtBoundary(*this, name, text_.size())) return std::nullopt;
    // A spec of the root alone ("/" stored empty) matches absolute names only.
    if (text_.empty() && (name.empty() || name[0] != '/')) return std::nullopt;
    return text_.size();
  }
  void SetText(std::string_view text, std::string_view mask) override {
    Keep(text, mask);
    if (EndsWith('/')) DropLast();
  }
};

class LogicalFileSpec : public FileSpec {
 public:
  SpecKind Kind() const override { return SpecKind::Logical; }
  bool IsSeparatorAt(std::string_view text, size_t pos) const override {
    char c = text[pos];
    if (c == ':' || c == '<' || c == '>' || c == '[' || c == ']') return true;
    if (c != '.') return false;
    return text.find_first_of(":>]", pos + 1) != std::string_view::npos;
  }
  char SeparatorChar(bool last) const override {
    if (!last) return '.';
    return bracket_ == '<' ? '>' : ']';
  }
  std::optional<size_t> MatchStart(std::string_view name) const override {
    if (text_.empty()) return std::nullopt;
    return MatchChars(name, [](char a, char b) {
      if ((a == '<' || a == '[') && (b == '<' || b == '[')) return true;
      if ((a == '>' || a == ']') && (b == '.' || b == '>' || b == ']')) return true;
      return Upper(a) == Upper(b);
    });
  }
  size_t StepToPlain(std::string_view text, size_t pos, std::string& out) const override {
    char c = text[pos];
    char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
    char prev = pos > 0 ? text[pos - 1] : '[';
    if (c == '-' && (prev == '[' || prev == '<' || prev == '.') &&
        (next == '.' || next == ']' || next == '>')) {
      out += "..";
      return 1;
    }
    if (c == ':' && (next == '<' || next == '[')) return 1;
    if (c == '.' && next == ':') return 1;
    if ((c == '[' || c == '<') && next == '.') return 2;
    if ((c == '[' || c == '<') && next == '-') {
      out += "..";
      return 2;
    }
    return 0;
  }
  void SetText(std::string_view text, std::string_view mask) override {
    Keep(text, mask);
    bracket_ = (mask.empty() ? text : mask).find('<') != std::string::npos ? '<' : '[';
  }

 private:
  char bracket_ = '[';
};

}  // namespace

size_t FileSpec::StepToPlain(std::string_view, size_t, std::string&) const { return 0; }

void FileSpec::SetText(std::string_view text, std::string_view mask) { Keep(text, mask); }

bool FileSpec::EndsInCharacter() const {
  size_t last = 0;
  for (size_t i = 0; i < text_.size(); i += esc_CharLength(text_, i)) last = i;
  return last + 1 == text_.size();
}

std::unique_ptr<FileSpec> filespec_NewRoot(SpecKind kind) {
  switch (kind) {
    case SpecKind::Dos:
      return std::make_unique<DosFileSpec>();
    case SpecKind::Unix:
      return std::make_unique<UnixFileSpec>();
    case SpecKind::Logical:
      break;
  }
  return std::make_unique<LogicalFileSpec>();
}

std::unique_ptr<FileSpec> filespec_New(std::string_view original, bool from_file) {
  // The class is told by the characters of the text, never by the code
  // bytes of an escape (U+5C71 holds a '\\', U+042F a '/').
  std::string mask;
  if (esc_HasEscape(original)) mask = esc_Masked(original);
  const std::string_view text = mask.empty() ? original : std::string_view(mask);
  auto has = [&](char c) { return text.find(c) != std::string_view::npos; };
  std::unique_ptr<FileSpec> spec;
  if (has('\\') || (from_file && text.size() >= 2 && text[1] == ':' && !has('<') && !has('[')))
    spec = std::make_unique<DosFileSpec>();
  else if (has('/'))
    spec = std::make_unique<UnixFileSpec>();
  else {
    bool opens = !text.empty() && (text[0] == '<' || text[0] == '[');
    bool logical = false;
    if (!from_file) {
      logical = opens;
    } else if ((has(':') || opens) && !text.empty()) {
      char last = text.back();
      logical = last == ':' || (last == '>' && has('<')) || (last == ']' && has('['));
    }
    if (logical) spec = std::make_unique<LogicalFileSpec>();
  }
  if (spec) spec->SetText(original, mask);
  return spec;
}
