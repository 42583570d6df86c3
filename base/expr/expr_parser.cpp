/*
 * Turns text into an expression tree by recursive descent with one token of lookahead. Scan puts
 * the next token into token_ and its value into integer_, real_ or tokenText_. Comparison, Sum,
 * Term and Factor each handle one level of binding strength, from loosest to tightest, and
 * parentheses lead back to Comparison. Each of these four starts with its first token already
 * scanned and, on success, leaves token_ at the token after its part. Null means failure and is
 * passed straight up.
 */
#include "base/expr/expr_parser.h"

#include <charconv>
#include <limits>

#include "base/text/nesting_level.h"
#include "base/text/parse_chars.h"

namespace {

// The text must be in capitals, since ScanKeyword raises only the input letters before comparing.
struct Keyword {
  const char* text;
  int token;
};

// In the order in which they are tried; TRUE and FALSE only in the keyword
// syntax.
constexpr Keyword kKeywords[] = {
    {"AND", OP_AND}, {"OR", OP_OR},       {"NOT", OP_NOT},          {"DIV", OP_INTDIVIDE},
    {"MOD", OP_MODULO}, {"TRUE", TOK_TRUE}, {"FALSE", TOK_FALSE},
};

}  // namespace

// Text after the expression is no error: for '1 + 2 )' pos becomes 5, and judging the rest is up
// to the caller. On failure pos keeps its old value.
ExprPtr ExprParser::Parse(std::string_view text, std::size_t& pos) {
  text_ = text;
  pos_ = pos <= text.size() ? pos : text.size();
  depth_ = 0;
  operators_ = 0;
  over_limit_ = false;
  Scan();
  ExprPtr tree = Comparison();
  // The position is that of the token after the expression, before its
  // blanks: just after the expression's last character.
  if (tree) pos = tokenStart_;
  return tree;
}

// TOK_END covers the end of the text as well as a character that starts no token and an unclosed
// string, so the expression stops there: '1 # 2' yields the tree for 1.
void ExprParser::Scan() {
  tokenStart_ = pos_;
  while (pos_ < text_.size() && parse_IsBlank(text_[pos_])) ++pos_;
  token_ = TOK_END;
  if (pos_ >= text_.size()) return;
  char c = text_[pos_];
  if (parse_IsDigit(c)) {
    ScanNumber();
    return;
  }
  if (c == '\'' || (c == '"' && cSyntax_)) {
    if (ScanString(c)) token_ = TOK_STRING;
    return;
  }
  char next = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
  auto take = [&](int token, std::size_t length) {
    token_ = token;
    pos_ += length;
  };
  switch (c) {
    case '(': return take(TOK_LPAREN, 1);
    case ')': return take(TOK_RPAREN, 1);
    case '*': return take(OP_MULTIPLY, 1);
    case '+': return take(OP_ADD, 1);
    case ',': return take(TOK_COMMA, 1);
    case '-': return take(OP_SUBTRACT, 1);
    case '/': return take(OP_DIVIDE, 1);
    case '[': return take(TOK_LBRACKET, 1);
    case ']': return take(TOK_RBRACKET, 1);
    case '<':
      if (next == '>') return take(OP_NOTEQUAL, 2);
      if (next == '=') return take(OP_LESSEQUAL, 2);
      return take(OP_LESS, 1);
    case '>':
      if (next == '=') return take(OP_GREATEREQUAL, 2);
      return take(OP_GREATER, 1);
    case '=':
      if (cSyntax_ && next == '=') return take(OP_EQUAL, 2);
      return take(OP_EQUAL, 1);
    case '!':
      if (!cSyntax_) return;
      if (next == '=') return take(OP_NOTEQUAL, 2);
      return take(OP_NOT, 1);
    case '&':
      if (cSyntax_ && next == '&') take(OP_AND, 2);
      return;
    case '|':
      if (cSyntax_ && next == '|') take(OP_OR, 2);
      return;
    default:
      break;
  }
  // Keywords are tried before names, or AND would be read as a name. Without a match pos_ has not
  // moved.
  if (int keyword = ScanKeyword()) {
    token_ = keyword;
    return;
  }
  if (!parse_IsLetter(c) && c != '_' && c != '$') return;
  std::size_t start = pos_;
  while (pos_ < text_.size() && parse_IsNameChar(text_[pos_])) ++pos_;
  // With dotted names on, a.b.c is one token; a period is taken even when no name character
  // follows it.
  if (dottedNames_) {
    while (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      while (pos_ < text_.size() && parse_IsNameChar(text_[pos_])) ++pos_;
    }
  }
  tokenText_ = text_.substr(start, pos_ - start);
  token_ = TOK_NAME;
}

// Integers are read exactly and wrap to 32 bits as integer arithmetic does;
// a number with a '.' is a real, rounded once to the nearest float.
bool ExprParser::ScanNumber() {
  std::size_t start = pos_;
  // Unsigned, so overflow is defined: 4294967295 becomes -1. The sign is a token of its own:
  // -2147483648 reads 2147483648, which wraps to -2147483648, and negating that wraps to the same
  // value.
  std::uint32_t value = 0;
  while (pos_ < text_.size() && parse_IsDigit(text_[pos_])) {
    value = value * 10u + static_cast<std::uint32_t>(text_[pos_] - '0');
    ++pos_;
  }
  if (pos_ < text_.size() && text_[pos_] == '.') {
    ++pos_;
    while (pos_ < text_.size() && parse_IsDigit(text_[pos_])) ++pos_;
    float real = 0;
    auto result = std::from_chars(text_.data() + start, text_.data() + pos_, real,
                                  std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) real = std::numeric_limits<float>::infinity();
    real_ = real;
    token_ = TOK_REAL;
    return true;
  }
  integer_ = static_cast<std::int32_t>(value);
  token_ = TOK_INTEGER;
  return true;
}

// Expects the opening quote at pos_. A doubled quote stands for one: 'it''s' gives it's.
// tokenText_ becomes a view into the text or, when pairs were folded, into stringBuffer_, which
// the next such string overwrites.
bool ExprParser::ScanString(char quote) {
  std::size_t start = ++pos_;
  bool doubled = false;
  for (;;) {
    std::size_t stop = text_.find(quote, pos_);
    if (stop == std::string_view::npos) {
      pos_ = text_.size();
      return false;
    }
    if (stop + 1 < text_.size() && text_[stop + 1] == quote) {
      doubled = true;
      pos_ = stop + 2;
      continue;
    }
    pos_ = stop + 1;
    std::string_view raw = text_.substr(start, stop - start);
    if (!doubled) {
      tokenText_ = raw;
      return true;
    }
    stringBuffer_.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
      stringBuffer_ += raw[i];
      if (raw[i] == quote) ++i;  // the second of a doubled pair
    }
    tokenText_ = stringBuffer_;
    return true;
  }
}

int ExprParser::ScanKeyword() {
  for (const Keyword& keyword : kKeywords) {
    if (cSyntax_ && (keyword.token == TOK_TRUE || keyword.token == TOK_FALSE)) continue;
    std::size_t i = 0;
    for (; keyword.text[i] != '\0'; ++i) {
      std::size_t at = pos_ + i;
      if (at >= text_.size()) break;
      char c = text_[at];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != keyword.text[i]) break;
    }
    if (keyword.text[i] != '\0') continue;
    std::size_t after = pos_ + i;
    // Whole words only: ORDER begins with OR, but the D after it rules the keyword out.
    if (after < text_.size() && parse_IsNameChar(text_[after])) continue;
    pos_ = after;
    return keyword.token;
  }
  return 0;
}

// Comparisons bind more loosely than AND and OR: a = 1 AND b = 2 groups as (a = (1 AND b)) = 2, so
// conditions joined by AND need parentheses. The range test relies on the six comparison codes
// being consecutive.
ExprPtr ExprParser::Comparison() {
  ExprPtr left = Sum();
  while (left && token_ >= OP_EQUAL && token_ <= OP_LESSEQUAL) {
    int op = token_;
    Scan();
    ExprPtr right = Sum();
    if (!right || TooMany(++operators_ > kMaxOperators)) return nullptr;
    left = expr_NewOperator(std::move(left), std::move(right), op);
  }
  return left;
}

ExprPtr ExprParser::Sum() {
  ExprPtr left = Term();
  while (left && (token_ == OP_ADD || token_ == OP_SUBTRACT || token_ == OP_OR)) {
    int op = token_;
    Scan();
    ExprPtr right = Term();
    // A chain such as 1 + 1 + 1 grows a left-leaning tree in this loop without deeper parser
    // recursion, yet evaluating or copying it recurses once per operator. Counting operators over
    // the whole parse bounds that height.
    if (!right || TooMany(++operators_ > kMaxOperators)) return nullptr;
    left = expr_NewOperator(std::move(left), std::move(right), op);
  }
  return left;
}

ExprPtr ExprParser::Term() {
  ExprPtr left = Factor();
  while (left && ((token_ >= OP_MULTIPLY && token_ <= OP_MODULO) || token_ == OP_AND)) {
    int op = token_;
    Scan();
    ExprPtr right = Factor();
    if (!right || TooMany(++operators_ > kMaxOperators)) return nullptr;
    left = expr_NewOperator(std::move(left), std::move(right), op);
  }
  return left;
}

ExprPtr ExprParser::Factor() {
  NestingLevel level(depth_);
  // Parentheses, arguments, indexes and unary operators all recurse through Factor, so this one
  // check covers their nesting.
  if (TooMany(depth_ > kMaxNesting)) return nullptr;
  switch (token_) {
    case OP_ADD:
    case OP_SUBTRACT:
    case OP_NOT: {
      // The scanner gives binary and unary signs the same code; the position, known only here,
      // decides which is meant.
      int op = token_ == OP_ADD ? OP_PLUS : token_ == OP_SUBTRACT ? OP_NEGATE : OP_NOT;
      Scan();
      ExprPtr operand = Factor();
      if (!operand) return nullptr;
      return expr_NewOperator(nullptr, std::move(operand), op);
    }
    case TOK_INTEGER: {
      ExprPtr node = expr_NewInteger(integer_);
      Scan();
      return node;
    }
    case TOK_REAL: {
      ExprPtr node = expr_NewReal(real_);
      Scan();
      return node;
    }
    case TOK_STRING: {
      // The text is copied into the node before Scan, which may overwrite the buffer behind
      // tokenText_.
      ExprPtr node = expr_NewString(tokenText_);
      Scan();
      return node;
    }
    case TOK_TRUE:
    case TOK_FALSE: {
      ExprPtr node = expr_NewBoolean(token_ == TOK_TRUE);
      Scan();
      return node;
    }
    case TOK_NAME:
      return NameFactor();
    case TOK_LPAREN: {
      Scan();
      ExprPtr inner = Comparison();
      if (!inner || token_ != TOK_RPAREN) return nullptr;
      Scan();
      return inner;
    }
    default:
      return nullptr;
  }
}

ExprPtr ExprParser::NameFactor() {
  // The name token points into the text, which the next Scan does not move.
  std::string_view name = tokenText_;
  Scan();
  if (token_ == TOK_LPAREN) {
    Scan();
    ExprList arguments;
    if (token_ == TOK_RPAREN) {
      Scan();
      return expr_NewCall(name, nullptr, std::move(arguments));
    }
    for (;;) {
      // f(a,) has one argument, but f(,) fails because Comparison finds no operand at the comma.
      ExprPtr argument = Comparison();
      if (!argument) return nullptr;
      arguments.push_back(std::move(argument));
      if (token_ == TOK_COMMA) {
        Scan();
        if (token_ != TOK_RPAREN) continue;  // a ',' right before ')' is allowed
      }
      if (token_ != TOK_RPAREN) return nullptr;
      Scan();
      return expr_NewCall(name, nullptr, std::move(arguments));
    }
  }
  if (token_ == TOK_LBRACKET) {
    Scan();
    ExprPtr index = Comparison();
    // Takes exactly one index: a[1,2] stops at the comma and fails.
    if (!index || token_ != TOK_RBRACKET) return nullptr;
    Scan();
    ExprList arguments;
    arguments.push_back(std::move(index));
    return expr_NewIndexed(name, nullptr, std::move(arguments));
  }
  return expr_NewName(name, nullptr);
}
