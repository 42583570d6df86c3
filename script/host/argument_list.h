// The argument list: the words of one command line as typed items, matched
// against the patterns that scripts write.
//
// Life of an ArgumentList: the application owns one for the whole run. At
// start-up it is filled from the program's own command line with option
// recognition on, which moves the x-options into the option list (kept for
// the run). Before every command line the script's Command function sees,
// Parse replaces the items with that line's words (read when first asked
// for: a script that only takes the line's text back never needs them, and
// a line that is already the text form of its words is that text itself);
// MatchPattern then records
// what placeholders and qualifiers received in the matched list and, on a
// failed match, how far the furthest match got (the error index, which
// ToText marks with "??").
//
// Command-line grammar, one word at a time:
//   -name            a qualifier without value (end of text, or "-" follows)
//   -name=value      also -name:value and -name value
//   value            'text', "text" (a doubled closing quote is one quote),
//                    or the text up to the next blank
// "-5" is a plain value: a qualifier name starts with a letter, "_" or "$".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Pairs of name and value; names compare ignoring case and an empty name
// equals nothing. Setting an existing name replaces its value.
class ArgPairList {
 public:
  const std::string* Find(std::string_view name) const;
  void Set(std::string_view name, std::string_view value);
  int Contains(std::string_view name) const { return Find(name) != nullptr ? 1 : 0; }
  // The value, or "" when absent.
  std::string Get(std::string_view name) const;
  void Clear() { pairs_.clear(); }
  const std::vector<std::pair<std::string, std::string>>& Pairs() const { return pairs_; }

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
};

enum class ArgumentKind { Value, Placeholder, Qualifier };

// One word of a command line or one element of a pattern.
struct ArgumentItem {
  ArgumentKind kind = ArgumentKind::Value;
  std::string text;   // the word; a placeholder's or qualifier's name
  std::string value;  // a qualifier's value (a pattern qualifier: its placeholder name)
  bool has_value = false;
  int flag = 0;  // command-line qualifier: 1; pattern: 1 when optional
  bool matched = false;

  // The word as text that reads back as the same word: "-name=value" for a
  // qualifier; a value that is empty, holds a blank or starts with a quote
  // is quoted.
  std::string TextForm() const;
};

// 1 when the word is a non-empty prefix of the name, at least `minimum`
// characters long, ignoring case.
int OptionMatches(std::string_view word, std::string_view name, size_t minimum);

class ArgumentList {
 public:
  ArgumentList() = default;
  virtual ~ArgumentList() = default;
  ArgumentList(const ArgumentList&) = delete;
  ArgumentList& operator=(const ArgumentList&) = delete;

  // 1 with the full option name when the keyword names an option of this
  // list's program; the base knows none.
  virtual int MatchOption(std::string_view keyword, std::string& full_name) const {
    full_name.clear();
    (void)keyword;
    return 0;
  }

  // Replaces the items with the words of the text; the option and matched
  // lists stay. 0, or non-zero after reporting the text with "??" at the
  // failing position (level 8); the words before it stay. Without option
  // recognition the words are read when first needed.
  int Parse(std::string_view text, bool recognise_options);
  // 1 when the items match the pattern, else 0 (also for a pattern that does
  // not parse, which is reported).
  int MatchPattern(std::string_view pattern);

  int HasMatched(std::string_view name) const { return matched_.Contains(name); }
  std::string GetMatched(std::string_view name) const { return matched_.Get(name); }
  int HasOption(std::string_view name) const { return options_.Contains(name); }
  std::string GetOptionValue(std::string_view name) const { return options_.Get(name); }

  // The words separated by blanks, each in its TextForm, so the text parses
  // back into the same words (a script passing it on to a command keeps a
  // quoted argument whole); with the marker, "??" directly before the word at
  // the error index (or at the end).
  std::string ToText(bool with_marker) const;

  // Forgets options, matches and items; for a new run.
  void Clear();
  int ErrorIndex() const { return error_index_; }
  const std::vector<ArgumentItem>& Items() const {
    ReadPendingWords();
    return items_;
  }
  ArgPairList& Options() { return options_; }
  const ArgPairList& Matched() const { return matched_; }

 private:
  int Match(std::vector<ArgumentItem>& pattern);
  // Reads the words of the text into items_; with an option list, the
  // program's options go there instead.
  void ReadWords(std::string_view text, ArgPairList* options) const;
  // The items of a line parsed without option recognition, read now if
  // they have not been: reading them changes nothing a caller can observe
  // but the cost, so it may happen behind a const member.
  void ReadPendingWords() const {
    if (!words_pending_) return;
    words_pending_ = false;
    ReadWords(line_, nullptr);
  }

  ArgPairList options_;
  ArgPairList matched_;
  mutable std::vector<ArgumentItem> items_;
  // The text last parsed without option recognition; while words_pending_
  // its words have not been read into items_ yet.
  std::string line_;
  mutable bool words_pending_ = false;
  // line_ is already its words' text form (ToText without a marker).
  bool line_is_text_form_ = false;
  int error_index_ = -1;
};

// The argument list of a script program: it knows the x-options.
class ProgramArgumentList : public ArgumentList {
 public:
  int MatchOption(std::string_view keyword, std::string& full_name) const override;
};

// Parses a pattern such as "copy <from> <to> [-force]" into items; false
// after reporting a pattern that does not parse.
bool ParseArgumentPattern(std::string_view pattern, std::vector<ArgumentItem>& out);

// Joins program arguments with single blanks into one command line. Every
// word reads back as one word: one that is empty, holds a blank or starts
// with a quote is quoted (for "-name=value", the value), unless the whole
// word is already one quoted value of the command language.
std::string util_JoinArguments(const std::vector<std::string>& words);
