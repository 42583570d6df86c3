/*
 * Turns one line of text into an answer rule and finds the rule for a request name. Parsing eats
 * the line from the left: request name, options, answer word, then whatever that answer takes. The
 * first part that does not read ends it with a reason in error and no rule. Matching goes through
 * the rules in their given order and falls back to a default one.
 */
#include "objects/tests/kvfakeserver/fake_rules.h"

#include <charconv>

namespace {

// The whole text must be the number: "12x" stops before the end and is refused, as are an empty
// text and a value too large for int.
bool ToInt(std::string_view text, int& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case '\\': out.push_back('\\'); break;
      case 'x': {
        // A missing digit counts as a bad one, so "\x4" at the end fails without reading past the
        // text. "\x41" gives 4 * 16 + 1 = 65, the letter A.
        int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0) return false;
        out.push_back(static_cast<char>(high * 16 + low));
        // Skips the two digits; the loop's own step then passes the second one.
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return true;
}

// The next blank-separated word, and the rest after it.
std::string_view NextWord(std::string_view& rest) {
  size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  size_t end = rest.find(' ');
  std::string_view word = rest.substr(0, end);
  // Removes just one blank after the word, so further blanks stay in the rest and become part of
  // an error text or raw bytes.
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return word;
}

}  // namespace

std::optional<FakeRule> fake_ParseRule(std::string_view line, std::string& error) {
  FakeRule rule;
  std::string_view rest = line;
  rule.request = std::string(NextWord(rest));
  std::string_view word = NextWord(rest);
  // Options may come in any order, and a repeated delay replaces the earlier one. The first word
  // that is no option is taken as the answer.
  for (;; word = NextWord(rest)) {
    if (word == "plain") {
      rule.plain = true;
    } else if (word.substr(0, 6) == "delay=") {
      if (!ToInt(word.substr(6), rule.delay_ms) || rule.delay_ms < 0) {
        error = "bad delay";
        return std::nullopt;
      }
    } else {
      break;
    }
  }
  if (word == "ok") {
    rule.answer = FakeAnswer::kOk;
    if (!ToInt(NextWord(rest), rule.number) || rule.number < 0) {
      error = "ok needs a count";
      return std::nullopt;
    }
  } else if (word == "error") {
    rule.answer = FakeAnswer::kError;
    if (!ToInt(NextWord(rest), rule.number)) {
      error = "error needs a number";
      return std::nullopt;
    }
    rule.text = std::string(rest);
  } else if (word == "raw") {
    rule.answer = FakeAnswer::kRaw;
    if (!Unescape(rest, rule.text)) {
      error = "bad escape in raw bytes";
      return std::nullopt;
    }
  } else if (word == "close") {
    rule.answer = FakeAnswer::kClose;
  } else if (word == "never") {
    rule.answer = FakeAnswer::kNever;
  } else {
    error = "unknown answer";
    return std::nullopt;
  }
  if (rule.request.empty()) {
    error = "no request name";
    return std::nullopt;
  }
  return rule;
}

FakeRule fake_Match(const std::vector<FakeRule>& rules, std::string_view request) {
  // Order decides, not precision: a "*" rule placed first hides the named rules after it.
  for (const FakeRule& rule : rules)
    if (rule.request == "*" || rule.request == request) return rule;
  return FakeRule{};
}
