// The token matchers of the parser engine: each either fails without moving
// the position or records its item (when the transition has an action),
// moves past what it matched and succeeds.
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/parse/parser.h"
#include "base/text/escaped_text.h"
#include "base/text/parse_chars.h"

// The digits are copied because strtoll needs a terminated string. It saturates at the limits of
// long long, so even a longer run of digits ends up clamped to the int range: "99999999999" gives
// INT_MAX.
int parser_DecimalValue(std::string_view digits) {
  std::string text(digits);
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool Parser::MatchNever(const ParserTransRow&) { return false; }

bool Parser::MatchAny(const ParserTransRow& trans) {
  if (AtInputEnd()) return false;
  // With escapes on, one character may span several bytes, and the item's text holds them all.
  const std::size_t length = readEscapes_ ? esc_CharLength(text_, pos_) : 1;
  if (ParserItem* item = Record(trans, ANY_TOK_C)) {
    item->hasText = true;
    item->text.assign(text_.substr(pos_, length));
  }
  pos_ += length;
  return true;
}

// The byte is compared as a signed char, so 0xC8 matches a param of -56, not 200.
bool Parser::MatchAscii(const ParserTransRow& trans) {
  // The end never matches, even for a table that names character 0.
  if (AtInputEnd() || static_cast<signed char>(text_[pos_]) != trans.param) return false;
  Record(trans, ASCII_TOK_C);
  ++pos_;
  return true;
}

bool Parser::MatchChar(const ParserTransRow& trans) {
  if (AtInputEnd() || !text_.substr(pos_).starts_with(trans.text)) return false;
  Record(trans, CHAR_TOK_C);
  pos_ += std::strlen(trans.text);
  return true;
}

// Moves pos_ only on success; after a failure content may hold a partial text. For 'it''s' the
// first stop is found at 3 and another follows at 4, so content becomes it' and the search resumes
// at 5. The stop at 6 has no twin, which leaves it's and position 7.
bool Parser::MatchDelimited(char start, char stop, std::string& content) {
  if (AtInputEnd() || text_[pos_] != start) return false;
  std::size_t at = pos_ + 1;
  content.clear();
  for (;;) {
    std::size_t found = chars_.find(stop, at);
    if (found == std::string_view::npos) return false;
    // The stop is searched in chars_, but the content is copied from text_, so escapes stay as
    // written.
    content.append(text_.substr(at, found - at));
    if (found + 1 < text_.size() && text_[found + 1] == stop) {
      content += stop;
      at = found + 2;
      continue;
    }
    pos_ = found + 1;
    return true;
  }
}

bool Parser::MatchConfstr(const ParserTransRow& trans) {
  // Both the start and the stop character are read below, so a shorter text cannot match.
  if (std::strlen(trans.text) < 2) return false;
  if (!MatchDelimited(trans.text[0], trans.text[1], scratch_)) return false;
  if (ParserItem* item = Record(trans, CONFSTR_TOK_C)) {
    item->hasText = true;
    item->text.assign(scratch_);
  }
  return true;
}

bool Parser::MatchDecimal(const ParserTransRow& trans) {
  std::size_t at = pos_;
  if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) ++at;
  std::size_t digits = at;
  while (at < text_.size() && parse_IsDigit(text_[at])) ++at;
  // A sign without digits fails, and pos_ has not moved yet.
  if (at == digits) return false;
  if (ParserItem* item = Record(trans, DECIMAL_TOK_C)) {
    item->hasText = true;
    item->text.assign(text_.substr(pos_, at - pos_));
  }
  pos_ = at;
  return true;
}

bool Parser::MatchEos(const ParserTransRow& trans) {
  if (!AtInputEnd()) return false;
  Record(trans, EOS_TOK_C);
  return true;
}

bool Parser::MatchExpr(const ParserTransRow& trans) {
  std::size_t at = pos_;
  // Parses from a copy of the position, so a failed expression leaves pos_ alone.
  ExprPtr tree = exprParser_.Parse(text_, at);
  if (!tree) return false;
  if (ParserItem* item = Record(trans, EXPR_TOK_C)) item->value = std::move(tree);
  pos_ = at;
  return true;
}

bool Parser::MatchFilename(const ParserTransRow& trans) {
  if (AtInputEnd()) return false;
  ExprPtr value;
  if (text_[pos_] == '\'') {
    if (!MatchDelimited('\'', '\'', scratch_)) return false;
    // MatchDelimited has already moved pos_, so nothing after this point may fail.
    value = expr_NewString(scratch_);
  } else {
    std::size_t end = pos_;
    while (end < text_.size() && !parse_IsBlank(chars_[end]) && chars_[end] != ',') ++end;
    if (end == pos_) return false;
    std::string_view word = text_.substr(pos_, end - pos_);
    // A word that is an expression as a whole (a name, a sum of settings)
    // keeps the expression; anything else is the file name as written.
    std::size_t at = 0;
    value = exprParser_.Parse(word, at);
    // In "x.txt" the expression does not reach the end of the word, so the word becomes a string
    // node; "a+b" is used up whole and keeps its operator tree.
    if (!value || at != word.size()) value = expr_NewString(word);
    pos_ = end;
  }
  if (ParserItem* item = Record(trans, EXPR_TOK_C)) item->value = std::move(value);
  return true;
}

bool Parser::MatchKeyword(const ParserTransRow& trans) {
  if (AtInputEnd()) return false;
  const char* keyword = trans.text;
  std::size_t matched = 0;
  while (keyword[matched] != '\0' && pos_ + matched < text_.size()) {
    char c = text_[pos_ + matched];
    // Only the input is folded, so folding works for table keywords written in upper case: "Show"
    // then matches SHOW.
    bool same = c == keyword[matched] ||
                (foldCase_ && c >= 'a' && c <= 'z' && c - 'a' + 'A' == keyword[matched]);
    if (!same) break;
    ++matched;
  }
  // The minimum applies only to an incomplete match. For a keyword PRODUCT with minimum 4, "prod"
  // passes and "pr" fails.
  if (keyword[matched] != '\0' && matched < static_cast<std::size_t>(trans.param < 0 ? 0 : trans.param)) {
    return false;
  }
  std::size_t after = pos_ + matched;
  // A name character after the matched letters means a different word. This rejects "IFX" for IF,
  // and also "prodx" for PRODUCT, where matching stopped after four letters.
  if (after < text_.size() && parse_IsNameChar(text_[after])) return false;
  Record(trans, KEYWORD_TOK_C);
  pos_ = after;
  return true;
}

// Succeeds without consuming, so transitions placed after it in the same state are never tried.
bool Parser::MatchLambda(const ParserTransRow& trans) {
  Record(trans, LAMBDA_TOK_C);
  return true;
}

bool Parser::MatchLookahead(const ParserTransRow& trans) {
  if (depth_ >= kMaxDepth) return false;
  Record(trans, LOOKAHEAD_TOK_C);
  std::size_t before = itemCount_;  // its own item stays either way on success
  // Index from which a failure drops items, its own included. With 3 items live and an action set,
  // Record makes 4, so before is 4 and ownStart is 3.
  std::size_t ownStart = trans.action > 0 ? before - 1 : before;
  std::size_t start = pos_;
  ++depth_;
  bool ok = RunChain(trans.substate);
  --depth_;
  // The position goes back on success too, since a look-ahead consumes nothing. errorPos_ is not
  // restored, so a failure inside still counts for the error report.
  pos_ = start;
  DropItems(ok ? before : ownStart);
  return ok;
}

bool Parser::MatchReal(const ParserTransRow& trans) {
  if (AtInputEnd()) return false;
  std::size_t at = pos_;
  bool negative = false;
  // The sign is taken off here because from_chars does not accept a leading plus; number marks
  // where the unsigned part begins.
  if (text_[at] == '+' || text_[at] == '-') negative = text_[at++] == '-';
  std::size_t number = at;
  std::size_t digits = 0;
  while (at < text_.size() && parse_IsDigit(text_[at])) ++at, ++digits;
  if (at < text_.size() && text_[at] == '.') {
    ++at;
    while (at < text_.size() && parse_IsDigit(text_[at])) ++at, ++digits;
  }
  // Digits on either side of the point are enough, so ".5" and "5." match but "." and "-" do not.
  if (digits == 0) return false;
  // Rounded once to the nearest float; no exponent is part of the token.
  float value = 0;
  auto result = std::from_chars(text_.data() + number, text_.data() + at, value, std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) value = std::numeric_limits<float>::infinity();
  if (ParserItem* item = Record(trans, REAL_TOK_C)) item->real = negative ? -value : value;
  pos_ = at;
  return true;
}

bool Parser::MatchSubexpr(const ParserTransRow& trans) {
  // Reaching the depth limit is an ordinary mismatch, so the state goes on to its next transition.
  if (depth_ >= kMaxDepth) return false;
  std::size_t before = itemCount_;
  std::size_t start = pos_;
  // Recorded after before was taken, so a failed sub-run drops this item together with the nested
  // ones. On success it stands ahead of them in the list.
  Record(trans, SUBEXPR_TOK_C);
  ++depth_;
  bool ok = RunChain(trans.substate);
  --depth_;
  if (!ok) {
    pos_ = start;
    DropItems(before);
  }
  return ok;
}

bool Parser::MatchSymbol(const ParserTransRow& trans) {
  if (AtInputEnd()) return false;
  char first = text_[pos_];
  if (!parse_IsLetter(first) && first != '_' && first != '$') return false;
  std::size_t at = pos_ + 1;
  while (at < text_.size() && parse_IsNameChar(text_[at])) ++at;
  if (ParserItem* item = Record(trans, SYMBOL_TOK_C)) {
    item->hasText = true;
    item->text.assign(text_.substr(pos_, at - pos_));
  }
  pos_ = at;
  return true;
}

bool Parser::MatchTodelim(const ParserTransRow& trans) {
  if (AtInputEnd()) return false;
  std::size_t at = chars_.find_first_of(trans.text, pos_);
  if (at == std::string_view::npos) {
    // A blank in the set lets the end of the input count as a delimiter.
    if (std::strchr(trans.text, ' ') == nullptr) return false;
    at = text_.size();
  }
  // An empty span fails. The delimiter itself is not consumed: "ab,c" with a comma in the set
  // yields "ab" and leaves pos_ on the comma.
  if (at == pos_) return false;
  if (ParserItem* item = Record(trans, TODELIM_TOK_C)) {
    item->hasText = true;
    item->text.assign(text_.substr(pos_, at - pos_));
  }
  pos_ = at;
  return true;
}
