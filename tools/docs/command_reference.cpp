/*
 * Turns a text of sentence lines, one per command, into a Markdown page with one table row for
 * each entry of the command table. cmdref_Page reads the text line by line, has cmdref_SplitLine
 * cut each into words, sentence and example, and keeps the parts in a map under the words. It then
 * walks CommandTable in order, takes each row's entry out of the map and appends what cmdref_Line
 * makes of it to the fixed heading. Table and text must match exactly: a command without a
 * sentence and a sentence without a command are both errors, and any error leaves the caller with
 * an empty page.
 */
#include "tools/docs/command_reference.h"

#include <map>

#include "engine/command_table.h"

namespace {

// Strips blanks, tabs and CRs from both ends, so a text with CRLF line ends gives the same parts
// as one with LF. A newline is not stripped; cmdref_Page has already cut the text at newlines.
std::string Trim(std::string_view text) {
  size_t first = text.find_first_not_of(" \t\r");
  // Text of nothing but blanks ends here, so the search from the back below is sure to find a
  // character.
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// The adjacent literals join into one string. It must end with the table's header and separator
// rows and a single newline, since a blank line there would part the rows that cmdref_Page appends
// from their header. Characters outside ASCII are written as UTF-8 bytes in hex escapes. Such an
// escape swallows every hex digit that follows it, so the next character in the literal must not
// be 0-9 or a-f in either case; otherwise split the literal there.
constexpr const char* kHeading =
    "# Command reference\n"
    "\n"
    "The commands of the command language, in the order `help` lists them.\n"
    "Each runs as the arguments of `kivrasto` or as a line at its prompt\n"
    "`Kivrasto> `. Words may be shortened (`sh ver manual` is `show versions\n"
    "manual`); an identity is `(product;version)name`, quoted for the shell.\n"
    "A result is printed one item a line; a failure makes `kivrasto` exit\n"
    "with status 1. [guide.md](guide.md) shows the commands at work.\n"
    "\n"
    "A command that meets a product's version list (`cil.cil`), or the product\n"
    "list (`cilbase.cil`), that it cannot read as whole records (lines run\n"
    "together, a record cut short or written twice, a line longer than the 300\n"
    "characters every reader takes, a version line in a work version's own\n"
    "list, a work version's records after its line in the product's list)\n"
    "fails with `damaged version list: <file>: line <n> ('<text>'): <reason>`\n"
    "and changes nothing. It names the first such line (the header is line 1),\n"
    "its text (the first 40 characters and `...` of a line too long) and why:\n"
    "the field and the character that break the record (`field 1 ('c\\x01.txt')\n"
    "holds the character 0x01`), the shape it lacks (`a version record holds\n"
    "five fields at most`), `the list holds this record already, on line <m>`,\n"
    "`the line holds <count> characters, more than the 300 a reader takes` or\n"
    "`the file ends inside this line: it was cut short`. To mend the list by\n"
    "hand, keep a copy of the file first. The product list, and a product's\n"
    "version list with its folder (`r<product>`), are write-protected (no\n"
    "write bits: only the commands change them), so lift that first: `chmod\n"
    "u+w <folder> <folder>/cil.cil`, or `chmod u+w cilbase.cil` (a work\n"
    "version's own list is not protected). The next command that writes the\n"
    "list puts the protection back and says so. Then remove that line, or\n"
    "correct it to the record it was, and run `check all` again, which reads\n"
    "the product list, every product's version list and every work version's\n"
    "own list: it names the next line refused, or succeeds. CRs before a line's end are no part of a record: a list\n"
    "whose line ends were converted twice (`\\r\\r\\n`) reads as its `\\r\\n`\n"
    "form, and is written back so. A record that no reader could take back\n"
    "is never written: the command fails with `Illegal record for the version\n"
    "list <file>: field <n> ('<text>') holds the character 0x<hex>` (`the\n"
    "product list <file>` for the product list), or `... the line ('<start>...')\n"
    "would hold <count> characters, more than the 300 a reader takes`, or, for a\n"
    "character outside Latin-1 whose stored form would hold a line end, a NUL\n"
    "or a TAB (\xc4\x8d, \xe4\xb8\x80, \xe0\xa4\x95), `... holds the character '\xc4\x8d' (U+010D)` (the\n"
    "character as its code point alone where a message cannot show it:\n"
    "`U+4E00`, `U+1F600`). A record of the wrong shape names the field and\n"
    "the character that break it (`field 1 ('a b') holds the character 0x20,\n"
    "which no name holds`), or what it lacks (`a version record holds a line\n"
    "and an ancestor at least`). A value, a value's name, a product's place and the\n"
    "version a binding names are any text without a control character below\n"
    "the blank: a path such as `/opt/c++-tools-2` is a path, whatever record\n"
    "its characters look like. A command\n"
    "whose work is already done (the rows below\n"
    "say which) succeeds with a notice that says so, so that a script goes\n"
    "on. The settings and mount files the program reads (`kivrasto.cfg`,\n"
    "`mount.cfg`, `pcmount.cfg`) hold at most 16777216 bytes, in lines of at\n"
    "most 65536 bytes; one past a bound is not read, and `Read file: <file>:\n"
    "larger than 16777216 bytes (the bound of a settings file)` or `Read file:\n"
    "<file>: a line longer than 65536 bytes (the bound of a line of a settings\n"
    "file)` names it. So is one that is the program's own log, the file its\n"
    "standard output or standard error writes (`Open file: <file>: the file\n"
    "standard error writes`).\n"
    "\n"
    "A lock that a command left behind when its process ended without giving\n"
    "it back (killed, crashed) is taken over by the next command that meets\n"
    "it, on the same machine, with a notice that names the lock and its\n"
    "holder: `<lock list>: lock of <user> on <machine>, process <number>,\n"
    "since <date> taken over: the process no longer runs` for a line of a\n"
    "lock list, `<command>: <file>.lck: taken over from <holder>, which no\n"
    "longer runs` for a product's owner file, and `<file>: taken over from\n"
    "process <holder>, which no longer runs` for the short-lived guard of a\n"
    "lock list. A temporary file such a process left beside a store file is\n"
    "removed with `<command>: temporary file of process <number> removed:\n"
    "<file>`: the system marks each such file with its name as it makes it\n"
    "(an extended attribute), and only a file bearing the mark of its own\n"
    "name is removed. A file that only bears a name of that shape\n"
    "(`<name>_<number>.<n>`, such as a stored `report_2023.1`, a user's\n"
    "`notes_2023.1`, or one an earlier build left) stays, named: `<command>:\n"
    "kept <file>: named as a file that process <number> left, but not known\n"
    "to be one`. On a file system that keeps no user extended attributes\n"
    "nothing bears the mark, and such files all stay. A lock of a process\n"
    "that still runs, or of another machine, holds.\n"
    "\n"
    "A file name typed to a command is the file of exactly that spelling.\n"
    "Nothing the system makes ends in a dot or a blank, so a name typed with\n"
    "a trailing dot or blank (`own.txt.`, `'own.txt '`) is never the file\n"
    "without it (`own.txt`): a file read (the source of `copy document` and\n"
    "`restore document`, the file of `add_global_doc`, the attribute file of\n"
    "`read attribute` and `get attribute`, the file `write attribute` reads)\n"
    "or removed (`put document`'s copy) under such a name is the file so\n"
    "spelled, and a missing one fails naming it; a file to write under it\n"
    "(the target of `copy document`, the file of `read attribute`, the copy\n"
    "of `get document`, the attribute file of `put attribute`, `delete\n"
    "attribute` and `write attribute`) is refused before anything is\n"
    "written, with `<command>: file name ends in a dot: <name>` (`... ends in\n"
    "a blank: ...`, `... starts with a blank: ...`, `... has a folder ending\n"
    "in a dot: ...`). Names the commands make themselves are not touched.\n"
    "A name typed with a blank at its start (`' c.txt'`) is likewise the\n"
    "file of that spelling, never `c.txt`. The folder that `copy product`,\n"
    "`copyout version` and `linkout version` write into follows the same\n"
    "rule (`copy product: directory name ends in a dot: out.`), and a folder\n"
    "named by blanks or dots alone is refused naming it (`<command>:\n"
    "directory name is only blanks or dots: ' '`). A file to write whose name\n"
    "reaches a file there only in another case (`OWN.TXT` beside `own.txt`)\n"
    "writes that file, its old text first kept as its backup and both named:\n"
    "`<command>: <name> is the file <file>, in another case: its old text kept\n"
    "as <backup>`; `get document` refuses such a name (`get document: <name>\n"
    "is the file <file>, in another case: left as it is`).\n"
    "\n"
    "Each example is a line typed at the prompt of `scripts/demo`, on its\n"
    "demo database as `scripts/make-demo-db --fresh build/demo` makes it anew,\n"
    "and runs there as it stands, on its own (`manual`: `intro.txt` and\n"
    "`install.txt` released as `r1`, then `r2`, and the work version `w`; the\n"
    "line `fix` from `r1` with its release `f1` and a work version; `guide`\n"
    "with releases `g1` to `g3`; `scripts/make-demo-db` says what else the\n"
    "examples find there). A test runs every example on a fresh copy of that\n"
    "database and checks what it did.\n"
    "\n"
    "This page is written by the build from the program's command table and\n"
    "`docs/command-sentences.txt`; change those, not the page.\n"
    "\n"
    "| command | what it does | example |\n"
    "|---|---|---|\n";

}  // namespace

// Gives the words a command goes by, both on the page and as the key a sentence line must carry.
// The table row whose name is the empty string goes by "set flags", so its sentence line has to
// start with those words. The row must lie within 0 to kCommandCount - 1; it is not checked here.
std::string cmdref_Words(int row) {
  const char* name = CommandTable[row].name;
  return name[0] == '\0' ? "set flags" : name;
}

// Builds one table row without its newline. Words and usage share one pair of backquotes and the
// example has its own, while the sentence goes in bare, so Markdown in it takes effect. For the
// name "copy" and the usage "a b " the first cell is `copy a b`.
std::string cmdref_Line(int row, std::string_view sentence, std::string_view example) {
  std::string call = cmdref_Words(row);
  // Usages may end in a blank; the page shows the words as typed.
  std::string usage = Trim(CommandTable[row].usage);
  // A command without a usage adds nothing, which keeps a stray blank from standing before the
  // closing backquote.
  if (!usage.empty()) call += " " + usage;
  return "| `" + call + "` | " + std::string(sentence) + " | `" + std::string(example) + "` |";
}

// Cuts at the first two " | " only, so a later one stays part of the example. In "help | lists |
// help x" the separators stand at 4 and 12: the words are the 4 characters before the first, the
// sentence is the 5 from position 7, and the example runs from 15 to the end. On false, out is
// left as it was. Empty parts are not refused here; cmdref_Page checks for them.
bool cmdref_SplitLine(std::string_view line, CommandSentence& out) {
  const size_t first = line.find(" | ");
  if (first == std::string_view::npos) return false;
  // The search starts behind the whole first separator, so the two cannot share a blank: "a | | b"
  // has only one and is refused.
  const size_t second = line.find(" | ", first + 3);
  if (second == std::string_view::npos) return false;
  out.words = Trim(line.substr(0, first));
  out.sentence = Trim(line.substr(first + 3, second - first - 3));
  out.example = Trim(line.substr(second + 3));
  return true;
}

// Errors are added to the caller's vector and work goes on after each, so one call reports
// everything it finds. The vector is not cleared first, and the result depends on its being empty
// at the end: pass an empty one.
std::string cmdref_Page(std::string_view sentences, std::vector<std::string>& errors) {
  std::map<std::string, CommandSentence> by_words;
  int line_no = 0;
  size_t start = 0;
  // The bound is inclusive so that the last line is read with or without a newline after it. A
  // text ending in a newline gives one more, empty line, which is skipped; empty input passes once
  // and then every command is reported as lacking its sentence.
  while (start <= sentences.size()) {
    size_t end = sentences.find('\n', start);
    if (end == std::string_view::npos) end = sentences.size();
    std::string line = Trim(sentences.substr(start, end - start));
    // After the last line end equals the size, so start moves one past it and the loop stops.
    start = end + 1;
    // Counted before blank lines and # lines are skipped, so the number in an error is the line's
    // place in the text, from 1.
    ++line_no;
    if (line.empty() || line[0] == '#') continue;
    CommandSentence parts;
    if (!cmdref_SplitLine(line, parts)) {
      errors.push_back("line " + std::to_string(line_no) +
                       ": not \"words | sentence | example\" (two \" | \" expected)");
      continue;
    }
    // Backquotes would end the example's cell early.
    if (parts.sentence.empty() || parts.example.empty() || parts.example.find('`') != std::string::npos ||
        !by_words.emplace(parts.words, parts).second) {
      // The emplace is the last test of the condition, so a line refused by an earlier one is not
      // stored and its command is also reported below as having no sentence. For a repeated
      // command the first line stays in force.
      errors.push_back("line " + std::to_string(line_no) + ": empty or second sentence or example for " +
                       parts.words);
    }
  }
  std::string page = kHeading;
  // The table sets the order of the page; the order of the sentence lines has no effect.
  for (int row = 0; row < kCommandCount; ++row) {
    auto found = by_words.find(cmdref_Words(row));
    if (found == by_words.end()) {
      errors.push_back("no sentence for the command " + cmdref_Words(row));
      continue;
    }
    page += cmdref_Line(row, found->second.sentence, found->second.example) + "\n";
    // Taking out each used entry leaves only those that match no command for the loop below. It
    // also means one sentence serves one row: a second row with the same words would find nothing.
    by_words.erase(found);
  }
  // These come out in the map's order, sorted by words, not in the order of the text.
  for (const auto& left : by_words) errors.push_back("a sentence for no command: " + left.first);
  // An empty string can only mean failure, since a finished page at least holds the heading.
  return errors.empty() ? page : std::string();
}
