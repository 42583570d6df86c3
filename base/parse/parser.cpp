/*
 * Runs a transition table over a text and collects the matches as items. Parse resets the state
 * and starts RunChain, which calls the matchers through kMatchers; they share pos_, the item slots
 * and depth_, and the SUBEXPR and LOOKAHEAD matchers call RunChain again for a sub-state. The
 * furthest failure is kept in errorPos_ and errorCode_ even when a later alternative succeeds, and
 * Parse returns it only when the whole run fails.
 */
#include "base/parse/parser.h"

#include "base/text/escaped_text.h"
#include "base/text/message.h"
#include "base/text/parse_chars.h"

// Indexed by token kind, so the order must follow the _TOK_C numbers. No kind has the number 0, so
// that slot never matches.
const Parser::Matcher Parser::kMatchers[16] = {
    &Parser::MatchNever,     &Parser::MatchAny,     &Parser::MatchAscii,    &Parser::MatchChar,
    &Parser::MatchConfstr,   &Parser::MatchDecimal, &Parser::MatchEos,      &Parser::MatchExpr,
    &Parser::MatchFilename,  &Parser::MatchKeyword, &Parser::MatchLambda,   &Parser::MatchLookahead,
    &Parser::MatchReal,      &Parser::MatchSubexpr, &Parser::MatchSymbol,   &Parser::MatchTodelim,
};

void Parser::Init(bool foldCase, bool skipBlanks, std::span<parsstate_t> table) {
  foldCase_ = foldCase;
  skipBlanks_ = skipBlanks;
  table_ = table;
}

int Parser::Parse(std::string_view text, std::size_t& pos) {
  DropItems(0);
  text_ = text;
  chars_ = text;
  if (readEscapes_ && esc_HasEscape(text)) {
    // chars_ is only a view, so the masked text lives in a member for the whole parse. Offsets
    // found in chars_ also index text_, which requires equal lengths.
    masked_ = esc_Masked(text);
    chars_ = masked_;
  }
  pos_ = pos <= text.size() ? pos : text.size();
  errorPos_ = 0;
  errorCode_ = 0;
  depth_ = 0;
  if (RunChain(1)) {
    pos = pos_;
    return 0;
  }
  DropItems(0);
  // Copied because text_ only views the caller's buffer, while ErrorText may be called later.
  failedInput_.assign(text);
  pos = errorPos_;
  // A table whose failing state carries code 0 would make the failure look
  // like success.
  return errorCode_ != 0 ? errorCode_ : -1;
}

bool Parser::RunChain(std::int32_t state) {
  for (;;) {
    if (state <= 0 || static_cast<std::size_t>(state) >= table_.size()) {
      // A table error: a state number outside the table fails here.
      if (pos_ >= errorPos_) {
        errorPos_ = pos_;
        errorCode_ = -1;
      }
      return false;
    }
    const ParserStateRow& row = table_[static_cast<std::size_t>(state)];
    if (skipBlanks_) {
      while (pos_ < text_.size() && parse_IsBlank(text_[pos_])) ++pos_;
    }
    const ParserTransRow* taken = nullptr;
    for (std::int32_t i = 0; i < row.count; ++i) {
      const ParserTransRow& trans = row.trans[i];
      Matcher matcher = trans.kind >= 0 && trans.kind < 16 ? kMatchers[trans.kind] : &Parser::MatchNever;
      if ((this->*matcher)(trans)) {
        taken = &trans;
        break;
      }
    }
    if (!taken) {
      // Of several failures at the furthest position the last one counts.
      if (pos_ >= errorPos_) {
        errorPos_ = pos_;
        errorCode_ = row.error;
      }
      return false;
    }
    if (taken->next <= 0) return true;
    state = taken->next;
  }
}

ParserItem* Parser::Record(const ParserTransRow& trans, int kind) {
  if (trans.action <= 0) return nullptr;
  // Growing the vector may move the items, so a pointer from Record holds only until the next
  // Record.
  if (itemCount_ == items_.size()) items_.emplace_back();
  ParserItem& item = items_[itemCount_++];
  item.action = trans.action;
  item.tag = trans.tag;
  item.kind = kind;
  item.hasText = false;
  item.text.clear();
  item.value.reset();
  item.real = 0;
  return &item;
}

void Parser::DropItems(std::size_t count) {
  for (std::size_t i = count; i < itemCount_; ++i) {
    // Trees are released here, but the texts keep their buffers for reuse.
    items_[i].value.reset();
    items_[i].hasText = false;
  }
  if (count < itemCount_) itemCount_ = count;
}

const ParserItem& Parser::Item(std::size_t index) const {
  static const ParserItem kNone;
  return index < itemCount_ ? items_[index] : kNone;
}

std::string Parser::TakeText(std::size_t index) {
  if (index >= itemCount_) return {};
  ParserItem& item = items_[index];
  item.hasText = false;
  return std::move(item.text);
}

ExprPtr Parser::ItemValue(std::size_t index) {
  if (index >= itemCount_) return nullptr;
  return std::move(items_[index].value);
}

std::string Parser::ErrorText() const {
  std::string text = failedInput_;
  if (errorPos_ >= text.size()) {
    text += " ??";
  } else {
    text.insert(errorPos_, "??");
  }
  return text;
}

void Parser::ReportError() const { msg_Report(ErrorText(), MSG_ERROR); }
