#include "script/host/argument_list.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/text/cstr.h"
#include "base/text/escaped_text.h"
#include "base/text/message.h"
#include "script/values/text_compare.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsSymbolStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0xC0;
}
bool IsSymbolChar(char c) { return IsSymbolStart(c) || (c >= '0' && c <= '9'); }

// The same report shape as the table-driven parser's: the text with "??" at
// the failing position.
void ReportAt(std::string_view text, size_t pos) {
  std::string marked(text);
  if (pos >= marked.size()) {
    marked += " ??";
  } else {
    marked.insert(pos, "??");
  }
  msg_Report(marked, MSG_ERROR);
}

// Reads words of the command-line and pattern grammars from one text.
class WordScanner {
 public:
  // The scanner looks at characters: a code byte of an escape (U+0420 is
  // ESC 0x04 0x20) is no blank and no quote.
  explicit WordScanner(std::string_view text) : text_(text), chars_(text) {
    if (esc_HasEscape(text)) {
      masked_ = esc_Masked(text);
      chars_ = masked_;
    }
  }
  WordScanner(const WordScanner&) = delete;
  WordScanner& operator=(const WordScanner&) = delete;

  void SkipBlanks() {
    while (pos_ < text_.size() && IsBlank(chars_[pos_])) ++pos_;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos_ >= text_.size();
  }
  char Peek() const { return pos_ < text_.size() ? chars_[pos_] : '\0'; }
  size_t pos() const { return pos_; }
  void set_pos(size_t pos) { pos_ = pos; }

  // "-" and a symbol; false (position unchanged) when not there.
  bool Keyword(std::string& name) {
    if (Peek() != '-' || pos_ + 1 >= text_.size() || !IsSymbolStart(chars_[pos_ + 1])) return false;
    size_t end = pos_ + 1;
    while (end < text_.size() && IsSymbolChar(chars_[end])) ++end;
    name.assign(text_.substr(pos_ + 1, end - pos_ - 1));
    pos_ = end;
    return true;
  }

  // A quoted text or the text up to the next blank. A quote that is never
  // closed begins no quoted text: the word up to the next blank is read as
  // it stands, quote and all, as any other bare word.
  void Value(std::string& out) {
    out.clear();
    char quote = Peek();
    if (quote == '\'' || quote == '"') {
      size_t i = pos_ + 1;
      while (i < text_.size()) {
        if (chars_[i] == quote) {
          if (i + 1 < text_.size() && chars_[i + 1] == quote) {
            out += quote;
            i += 2;
            continue;
          }
          pos_ = i + 1;
          return;
        }
        out += text_[i++];
      }
      out.clear();
    }
    size_t end = pos_;
    while (end < text_.size() && !IsBlank(chars_[end])) ++end;
    out.assign(text_.substr(pos_, end - pos_));
    pos_ = end;
  }

  // "<name>"; false (position unchanged) when not there.
  bool Placeholder(std::string& name) {
    if (Peek() != '<') return false;
    size_t close = chars_.find('>', pos_ + 1);
    if (close == std::string_view::npos) return false;
    std::string_view inner = chars_.substr(pos_ + 1, close - pos_ - 1);
    if (inner.empty() || std::any_of(inner.begin(), inner.end(), IsBlank)) return false;
    name.assign(text_.substr(pos_ + 1, close - pos_ - 1));
    pos_ = close + 1;
    return true;
  }

 private:
  std::string_view text_;
  std::string masked_;
  std::string_view chars_;
  size_t pos_ = 0;
};

struct OptionRow {
  const char* name;
  size_t minimum;
};

// Tried in this order: the first row the keyword abbreviates wins.
constexpr std::array<OptionRow, 10> kProgramOptions = {{
    {"xprogram", 5},
    {"xprompt", 5},
    {"xsemcheck", 4},
    {"xstackdump", 6},
    {"xpanedwindowstyle", 6},
    {"xclient", 6},
    {"xuser", 5},
    {"xrefreshtimer", 9},
    {"xsvx", 4},
    {"xfontsize", 9},
}};

// One qualifier element of a pattern after its "-name": nothing, or a
// placeholder after "=", ":" or blanks. False when neither fits.
bool PatternQualifierTail(WordScanner& scan, std::string& placeholder) {
  placeholder.clear();
  size_t after_name = scan.pos();
  scan.SkipBlanks();
  char next = scan.Peek();
  if (next == '\0' || next == ']' || next == '[' || next == '-') return true;
  scan.set_pos(after_name);
  if (scan.Peek() == '=' || scan.Peek() == ':') scan.set_pos(scan.pos() + 1);
  scan.SkipBlanks();
  return scan.Placeholder(placeholder);
}

ArgumentItem PatternQualifier(std::string name, std::string placeholder, bool optional) {
  ArgumentItem item;
  item.kind = ArgumentKind::Qualifier;
  item.text = std::move(name);
  item.has_value = !placeholder.empty();
  item.value = std::move(placeholder);
  item.flag = optional ? 1 : 0;
  item.matched = optional;
  return item;
}

ArgumentItem PatternPlaceholder(std::string name, bool optional) {
  ArgumentItem item;
  item.kind = ArgumentKind::Placeholder;
  item.text = std::move(name);
  item.flag = optional ? 1 : 0;
  item.matched = optional;
  return item;
}

}  // namespace

const std::string* ArgPairList::Find(std::string_view name) const {
  for (const auto& pair : pairs_) {
    if (ScriptTextEqual(pair.first, name)) return &pair.second;
  }
  return nullptr;
}

void ArgPairList::Set(std::string_view name, std::string_view value) {
  for (auto& pair : pairs_) {
    if (ScriptTextEqual(pair.first, name)) {
      pair.second.assign(value);
      return;
    }
  }
  pairs_.emplace_back(std::string(name), std::string(value));
}

std::string ArgPairList::Get(std::string_view name) const {
  const std::string* value = Find(name);
  return value != nullptr ? *value : std::string();
}

namespace {

// A word as the command-line grammar reads it back: quoted when it is
// empty, holds a blank or starts with a quote (single quotes unless it holds
// one, else double quotes with inner ones doubled).
std::string WordText(std::string_view word) {
  // A word goes out bare only when it reads back bare as the same word.
  // Every character the scanner splits at is quoted, CR and LF included: a
  // word cut there would name something else without a word of warning.
  const std::string chars = esc_Masked(word);
  if (!word.empty() && std::none_of(chars.begin(), chars.end(), IsBlank)) {
    // A word that does not begin with a quote reads back up to its first
    // blank, which it does not hold: itself.
    if (word[0] != '\'' && word[0] != '"') return std::string(word);
    WordScanner scan(word);
    std::string read;
    scan.Value(read);
    if (scan.pos() == word.size() && read == word) return std::string(word);
  }
  char quote = chars.find('\'') == std::string::npos ? '\'' : '"';
  std::string out(1, quote);
  for (size_t i = 0; i < word.size(); ++i) {
    out += word[i];
    if (chars[i] == quote) out += quote;
  }
  out += quote;
  return out;
}

// Whether the whole word reads as one quoted value.
bool IsOneQuotedWord(std::string_view word) {
  if (word.empty() || (word[0] != '\'' && word[0] != '"')) return false;
  WordScanner scan(word);
  std::string value;
  scan.Value(value);
  return scan.pos() == word.size();
}

// Whether the text is already the text form of its words (ToText without a
// marker): bare words, none beginning with a quote or reading as a
// qualifier, each written back as it stands, between single blanks with
// none at either end.
bool IsOwnTextForm(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  bool word_start = true;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!word_start) {
      // Inside a word, eight bytes at a time while none is below '!' (only
      // such a byte can be a blank). The lowest byte the test marks is one:
      // the bytes are looked at one by one from there.
      for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        const std::uint64_t below = (word - kOnes * 0x21) & ~word & kHighs;
        if (below != 0) {
          if constexpr (std::endian::native == std::endian::little) i += std::countr_zero(below) / 8;
          break;
        }
      }
      if (i >= text.size()) break;
    }
    const char c = text[i];
    // An escape is one character of a word, whatever its code bytes.
    const size_t length = esc_CharLength(text, i);
    if (static_cast<unsigned char>(c) > ' ' || !IsBlank(c) || length > 1) {
      if (word_start) {
        if (c == '\'' || c == '"') return false;
        if (c == '-' && i + 1 < text.size() && IsSymbolStart(text[i + 1])) return false;
        word_start = false;
      }
      i += length - 1;
      continue;
    }
    // A blank: one space after a word.
    if (c != ' ' || word_start) return false;
    word_start = true;
  }
  return text.empty() || !word_start;
}

}  // namespace

std::string ArgumentItem::TextForm() const {
  if (kind == ArgumentKind::Placeholder) return text;
  if (kind == ArgumentKind::Value) return WordText(text);
  std::string out = "-" + text;
  if (has_value && !value.empty()) out += "=" + WordText(value);
  return out;
}

int OptionMatches(std::string_view word, std::string_view name, size_t minimum) {
  if (word.empty() || name.empty() || word.size() < minimum || word.size() > name.size()) return 0;
  return cstr_CompareNoCaseN(word, name, static_cast<int>(word.size())) == 0 ? 1 : 0;
}

int ArgumentList::Parse(std::string_view text, bool recognise_options) {
  error_index_ = -1;
  if (recognise_options) {
    words_pending_ = false;
    ReadWords(text, &options_);
    // After the words: the text may be the line kept before.
    line_.clear();
    line_is_text_form_ = false;
    return 0;
  }
  line_.assign(text);
  line_is_text_form_ = IsOwnTextForm(line_);
  words_pending_ = true;
  return 0;
}

void ArgumentList::ReadWords(std::string_view text, ArgPairList* options) const {
  items_.clear();
  WordScanner scan(text);
  while (!scan.AtEnd()) {
    std::string keyword;
    std::string value;
    bool has_value = false;
    if (scan.Keyword(keyword)) {
      size_t after_name = scan.pos();
      scan.SkipBlanks();
      char next = scan.Peek();
      if (next != '\0' && next != '-') {
        scan.set_pos(after_name);
        if (scan.Peek() == '=' || scan.Peek() == ':') scan.set_pos(scan.pos() + 1);
        scan.SkipBlanks();
        if (scan.pos() < text.size()) scan.Value(value);
        has_value = true;
      }
    } else {
      scan.Value(value);
    }
    ArgumentItem item;
    if (keyword.empty()) {
      item.text = std::move(value);
      items_.push_back(std::move(item));
      continue;
    }
    std::string full_name;
    if (options != nullptr && MatchOption(keyword, full_name) == 1) {
      options->Set(full_name, value);
      continue;
    }
    item.kind = ArgumentKind::Qualifier;
    item.text = std::move(keyword);
    item.value = std::move(value);
    item.has_value = has_value;
    item.flag = 1;
    item.matched = true;
    items_.push_back(std::move(item));
  }
}

bool ParseArgumentPattern(std::string_view pattern, std::vector<ArgumentItem>& out) {
  out.clear();
  WordScanner scan(pattern);
  while (!scan.AtEnd()) {
    size_t start = scan.pos();
    std::string name;
    std::string placeholder;
    if (scan.Keyword(name)) {
      if (PatternQualifierTail(scan, placeholder)) {
        out.push_back(PatternQualifier(std::move(name), std::move(placeholder), false));
        continue;
      }
      scan.set_pos(start);  // not a qualifier element: read it as a literal word
    } else if (scan.Placeholder(name)) {
      out.push_back(PatternPlaceholder(std::move(name), false));
      continue;
    } else if (scan.Peek() == '[') {
      scan.set_pos(start + 1);
      scan.SkipBlanks();
      bool ok = false;
      if (scan.Keyword(name)) {
        ok = PatternQualifierTail(scan, placeholder);
        if (ok) out.push_back(PatternQualifier(std::move(name), std::move(placeholder), true));
      } else if (scan.Placeholder(name)) {
        ok = true;
        out.push_back(PatternPlaceholder(std::move(name), true));
      }
      scan.SkipBlanks();
      if (!ok || scan.Peek() != ']') {
        ReportAt(pattern, scan.pos());
        out.clear();
        return false;
      }
      scan.set_pos(scan.pos() + 1);
      continue;
    }
    std::string word;
    scan.Value(word);
    ArgumentItem item;
    item.text = std::move(word);
    out.push_back(std::move(item));
  }
  return true;
}

int ArgumentList::MatchPattern(std::string_view pattern) {
  matched_.Clear();
  ReadPendingWords();
  std::vector<ArgumentItem> items;
  if (!ParseArgumentPattern(pattern, items)) return 0;
  return Match(items);
}

int ArgumentList::Match(std::vector<ArgumentItem>& pattern) {
  size_t cursor = 0;
  bool ok = true;
  bool qualifier_seen = false;
  int count = 0;
  for (const ArgumentItem& argument : items_) {
    if (cursor >= pattern.size()) {
      ok = false;
      break;
    }
    ArgumentItem& expected = pattern[cursor];
    if (argument.kind != ArgumentKind::Qualifier) {
      if (qualifier_seen) {
        msg_Output("Keyword after qualifier");
        ok = false;
        break;
      }
      if (expected.kind == ArgumentKind::Value) {
        if (!OptionMatches(argument.text, expected.text, argument.text.size())) {
          ok = false;
          break;
        }
      } else if (expected.kind == ArgumentKind::Placeholder) {
        matched_.Set(expected.text, argument.text);
      } else {
        ok = false;
        break;
      }
      expected.matched = true;
      ++cursor;
    } else {
      qualifier_seen = true;
      if (expected.kind == ArgumentKind::Value) {
        ok = false;
        break;
      }
      if (expected.kind == ArgumentKind::Placeholder) {
        if (expected.flag == 0) {
          ok = false;
          break;
        }
        ++cursor;  // the qualifier is consumed with the optional placeholder
      } else {
        ArgumentItem* found = nullptr;
        for (size_t i = cursor; i < pattern.size(); ++i) {
          if (pattern[i].kind == ArgumentKind::Qualifier &&
              OptionMatches(argument.text, pattern[i].text, argument.text.size())) {
            found = &pattern[i];
            break;
          }
        }
        if (found == nullptr) {
          ok = false;
          break;
        }
        bool argument_value = !argument.value.empty();
        bool wants_value = !found->value.empty();
        if (argument_value && wants_value) {
          matched_.Set(found->value, argument.value);
        } else if (!argument_value && !wants_value) {
          matched_.Set(found->text, "");
        } else {
          ok = false;
          break;
        }
        found->matched = true;
      }
    }
    ++count;
  }
  error_index_ = std::max(error_index_, count);
  if (!ok) return 0;
  for (const ArgumentItem& item : pattern) {
    if (!item.matched) return 0;
  }
  error_index_ = -1;
  return 1;
}

std::string ArgumentList::ToText(bool with_marker) const {
  if (line_is_text_form_ && !(with_marker && error_index_ >= 0)) return line_;
  ReadPendingWords();
  std::string out;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (with_marker && error_index_ >= 0 && static_cast<size_t>(error_index_) == i) out += "??";
    out += items_[i].TextForm();
    if (i + 1 < items_.size()) out += ' ';
  }
  if (with_marker && error_index_ >= 0 && static_cast<size_t>(error_index_) == items_.size()) out += "??";
  return out;
}

void ArgumentList::Clear() {
  options_.Clear();
  matched_.Clear();
  items_.clear();
  line_.clear();
  words_pending_ = false;
  line_is_text_form_ = false;
  error_index_ = -1;
}

int ProgramArgumentList::MatchOption(std::string_view keyword, std::string& full_name) const {
  full_name.clear();
  for (const OptionRow& row : kProgramOptions) {
    if (OptionMatches(keyword, row.name, row.minimum)) {
      full_name = row.name;
      return 1;
    }
  }
  return 0;
}

std::string util_JoinArguments(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    // A word the user quoted for the command language itself stays as it
    // is; any other word goes in as one word, whatever it holds.
    if (IsOneQuotedWord(word)) {
      line += word;
      continue;
    }
    // A qualifier keeps its "-name=" outside the quotes so that it still
    // reads as a qualifier (an x-option, for example).
    size_t sep = std::string_view(word).find_first_of("=:");
    if (word.size() > 1 && word[0] == '-' && IsSymbolStart(word[1]) && sep != std::string::npos &&
        std::all_of(word.begin() + 1, word.begin() + static_cast<long>(sep), IsSymbolChar)) {
      std::string_view value = std::string_view(word).substr(sep + 1);
      line += word.substr(0, sep + 1) + (IsOneQuotedWord(value) ? std::string(value) : WordText(value));
    } else {
      line += WordText(word);
    }
  }
  return line;
}
