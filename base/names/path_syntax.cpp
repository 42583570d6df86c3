#include "base/names/path_syntax.h"

#include "base/names/path_parts.h"
#include "base/text/latin1.h"

namespace {

char Upper(char c) { return static_cast<char>(latin1_Upper(static_cast<unsigned char>(c))); }

// Directory specifications (DOS and Unix) match only up to a component
// boundary, so "/usr/proj" does not take "/usr/projects" over; a drive or
// device ("c:") is its own boundary.
bool AtBoundary(std::string_view spec, std::string_view name, size_t len) {
  if (!spec.empty() && spec.back() == ':') return true;
  return len == name.size() || path_IsSeparator(name[len]);
}

class DosFileSpec : public FileSpec {
 public:
  SpecKind Kind() const override { return SpecKind::Dos; }
  // Input may use either separator; '\' is what this syntax writes.
  bool IsSeparatorAt(std::string_view text, size_t pos) const override { return path_IsSeparator(text[pos]); }
  char SeparatorChar(bool) const override { return '\\'; }
  std::optional<size_t> MatchStart(std::string_view name) const override {
    if (name.size() < text_.size()) return std::nullopt;
    for (size_t i = 0; i < text_.size(); ++i) {
      char a = text_[i], b = name[i];
      if (path_IsSeparator(a) && path_IsSeparator(b)) continue;
      if (Upper(a) != Upper(b)) return std::nullopt;
    }
    if (!AtBoundary(text_, name, text_.size())) return std::nullopt;
    return text_.size();
  }
  void SetText(std::string_view text) override {
    if (text.size() > 1 && text.back() == '\\') text.remove_suffix(1);
    text_.assign(text);
  }
};

class UnixFileSpec : public FileSpec {
 public:
  SpecKind Kind() const override { return SpecKind::Unix; }
  bool IsSeparatorAt(std::string_view text, size_t pos) const override { return text[pos] == '/'; }
  char SeparatorChar(bool) const override { return '/'; }
  std::optional<size_t> MatchStart(std::string_view name) const override {
    if (name.substr(0, text_.size()) != text_) return std::nullopt;
    if (!AtBoundary(text_, name, text_.size())) return std::nullopt;
    // A spec of the root alone ("/" stored empty) matches absolute names only.
    if (text_.empty() && (name.empty() || name[0] != '/')) return std::nullopt;
    return text_.size();
  }
  void SetText(std::string_view text) override {
    if (!text.empty() && text.back() == '/') text.remove_suffix(1);
    text_.assign(text);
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
    if (text_.empty() || name.size() < text_.size()) return std::nullopt;
    for (size_t i = 0; i < text_.size(); ++i) {
      char a = text_[i], b = name[i];
      if ((a == '<' || a == '[') && (b == '<' || b == '[')) continue;
      if ((a == '>' || a == ']') && (b == '.' || b == '>' || b == ']')) continue;
      if (Upper(a) != Upper(b)) return std::nullopt;
    }
    return text_.size();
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
  void SetText(std::string_view text) override {
    text_.assign(text);
    bracket_ = text.find('<') != std::string_view::npos ? '<' : '[';
  }

 private:
  char bracket_ = '[';
};

}  // namespace

size_t FileSpec::StepToPlain(std::string_view, size_t, std::string&) const { return 0; }

void FileSpec::SetText(std::string_view text) { text_.assign(text); }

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

std::unique_ptr<FileSpec> filespec_New(std::string_view text, bool from_file) {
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
  if (spec) spec->SetText(text);
  return spec;
}
