// The tool option adapter: a tool's command line turned into calls of the
// tool's own option handler.
//
// Life of an option store: a tool derives its store from genpcqual, makes it
// with the number of option slots it uses (ids 1 upwards, every slot empty)
// and the ids whose texts are file names, parses its arguments once with its
// option grammar (ParseArguments, or Parse on a text already joined), then
// reads the slots (GetOptionString, Slot) and lets the store go.
//
// A file name is one program argument, whatever it holds: the grammar reads
// a file word only up to a blank, and a name such as "a b.txt" or "p.txt "
// would otherwise become two words or another file's name. ParseArguments
// therefore takes each file word the grammar starts as the rest of its
// argument, while the other options' texts are still joined with blanks and
// may spread over several arguments ("-define=(a=1," "b=2)").
//
// Parse runs the parser engine option by option from the start of the
// text; after each successful parse HandleItems maps that parse's items to
// handler calls. The action codes of an option grammar:
//   1  option keyword or positional file word; tag: the option id (with
//      id 1 the item's text is the option's text)
//   2  a string value
//   3  a keyword that is a definition's value; tag: the value kind
//   4  a decimal value of a definition
//   5  the name of a definition
//   6  the keyword that opens a list of definitions (the id becomes -1)
//   7  a keyword that is the option's value; tag: the value
// Definitions are handed over one by one with id -1 as they are read; an
// option with an id of 1 or more gets one call after its last item.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/parse/parser.h"
#include "base/parse/parser_table.h"

// Value kinds of a definition (id -1).
enum : int {
  GENPC_KIND_TRUE = 1,
  GENPC_KIND_FALSE = 2,
  GENPC_KIND_DECIMAL = 3,
  GENPC_KIND_STRING = 4,
};

// One option slot; the same layout in every tool.
struct OptionSlot {
  bool given = false;  // a text was stored
  std::string text;
  int flag = 0;
  int value = 0;
};

class genpcqual {
 public:
  // `file_words`: the ids whose text names a file (1, the positional word,
  // when the tool has one).
  explicit genpcqual(int slot_count, std::initializer_list<int> file_words = {})
      : slots_(static_cast<std::size_t>(slot_count < 0 ? 0 : slot_count) + 1), file_words_(file_words) {}
  virtual ~genpcqual() = default;
  genpcqual(const genpcqual&) = delete;
  genpcqual& operator=(const genpcqual&) = delete;

  // The tool's handler, once per option (and per definition, with id -1).
  // 0 goes on; non-zero stops the parse with that result.
  virtual int HandleOption(int id, int value, const std::string& name, int kind, const std::string& text) = 0;

  // Parses the whole command text: 0, the parser's error code (reported,
  // with the command text marked "??" where it failed), or the first
  // non-zero result of the handler.
  int Parse(std::string_view command, std::span<parsstate_t> table);
  // Parses a program's arguments (without the program's name) as Parse
  // parses them joined with single blanks (the text errors are marked in),
  // but for the file words: each runs to the end of its argument, blanks,
  // quotes, '=', '(' and all, from the start of its argument or the '=' or
  // ':' before it there, or, after another option in the same argument,
  // from where the grammar starts it.
  int ParseArguments(std::span<const std::string> arguments, std::span<parsstate_t> table);
  // The same on a program's argc and argv (argv[0] is the program's name).
  int ParseArguments(int argc, const char* const* argv, std::span<parsstate_t> table);
  // Turns the items of the last successful parse into handler calls; 0 or
  // the result of the option's handler call.
  int HandleItems();

  // The text of a slot; empty when the option was not given.
  std::string GetOptionString(int id) const;
  // The slot of an id; ids outside the store share one scratch slot.
  OptionSlot& Slot(int id);
  const OptionSlot& Slot(int id) const;
  // Stores a text into a slot (a later occurrence replaces an earlier one).
  void SetOptionString(int id, std::string text);

 private:
  int ParseText(std::string_view command, std::span<parsstate_t> table);
  // The file word of the option just parsed (the option's own word when
  // positional, else its value), which ended at `end`, taken up to the end
  // of its argument; `end` moves there. `text` stays when it is no word the
  // parse ended with.
  void TakeWholeFileWord(int id, bool positional, std::string& text, std::size_t& end) const;

  Parser parser_;
  std::vector<OptionSlot> slots_;  // index 0 unused
  OptionSlot scratch_;
  std::vector<int> file_words_;
  // While ParseArguments runs: the joined text and where each argument of
  // it ends; empty for a text parsed as it came.
  std::string_view command_;
  std::vector<std::size_t> argument_ends_;
  // Where the option being handled ended; HandleItems moves it to the end
  // of a file word's argument.
  std::size_t option_end_ = 0;
};

// Reports the text of a parser error code of an option grammar at level 8.
void genpcqual_ErrorMessage(int code);
// The message-level mask of a VERBOSE value: F 16, E 8, W 4, I 2; A gives
// 63 and S gives 0 whatever else is there; other characters count nothing.
int genpcqual_VerboseMask(std::string_view text);
