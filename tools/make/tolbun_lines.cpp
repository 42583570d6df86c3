// The line converter: suffix rules, references and generated commands.
#include <optional>

#include "base/text/cstr.h"
#include "base/text/excerpt.h"
#include "base/text/message.h"
#include "engine/commands/show.h"
#include "tools/make/tolbun.h"

namespace {

// Make takes either character as the separator in a line, so both count as blanks wherever this
// file splits words or looks for a command line.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// While a line of the make file is resolved, every report (ours and those
// of the store services, which quote the names of its references) names
// the line and quotes at most 200 characters: a line of megabytes must not
// become a message of megabytes.
class LineReports : public ReportCatcher {
 public:
  // Members are set in declaration order, so number_ holds its value before this object becomes
  // the catcher and a report can reach it.
  explicit LineReports(std::size_t number) : number_(number), previous_(msg_SetCatcher(this)) {}
  ~LineReports() override { msg_SetCatcher(previous_); }
  // A copy would put previous_ back a second time when it is destroyed, perhaps while another
  // catcher is in place.
  LineReports(const LineReports&) = delete;
  LineReports& operator=(const LineReports&) = delete;

  void Catch(std::string_view text, int level) override {
    // The earlier catcher is put in charge first; otherwise msg_Report below would hand the text
    // back to this same method.
    CatcherScope onward(previous_);
    msg_Report(cstr_Shortened(text) + " (line " + std::to_string(number_) + ")", level);
  }

 private:
  std::size_t number_;
  ReportCatcher* previous_;
};

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A blank, ':', ')' or path separator ends the document name, so the text after it stays in the
// line.
bool IsDocumentChar(char c) { return IsNameChar(c) || c == '.' || c == '-'; }

std::string Upper(std::string_view text) {
  std::string upper(text);
  cstr_ToUpper(upper);
  return upper;
}

// Every "$<" and "$*" replaced, left to right; a replacement is not
// searched again.
std::string ExpandCommand(std::string_view command, std::string_view source_file, std::string_view stem) {
  std::string out;
  out.reserve(command.size());
  for (std::size_t i = 0; i < command.size(); ++i) {
    // A '$' before any other character, or at the very end, is copied as it stands. With source
    // file "/p/a.c" and stem "main", "cc $< -o $*.obj" becomes "cc /p/a.c -o main.obj".
    if (command[i] == '$' && i + 1 < command.size() && (command[i + 1] == '<' || command[i + 1] == '*')) {
      out += command[i + 1] == '<' ? source_file : stem;
      ++i;
    } else {
      out += command[i];
    }
  }
  return out;
}

// One reference "(product)document" at `open` (the '('); its end, or none
// when the text there is no reference.
std::optional<std::size_t> ParseReference(std::string_view line, std::size_t open, std::string_view& product,
                                          std::string_view& document) {
  std::size_t at = open + 1;
  while (at < line.size() && IsNameChar(line[at])) ++at;
  // The product must have at least one character and be closed directly by ')', so "()" and "(a
  // b)" are no references.
  if (at == open + 1 || at >= line.size() || line[at] != ')') return std::nullopt;
  product = line.substr(open + 1, at - open - 1);
  const std::size_t doc_start = ++at;
  while (at < line.size() && IsDocumentChar(line[at])) ++at;
  if (at == doc_start) return std::nullopt;
  document = line.substr(doc_start, at - doc_start);
  // The index just past the document: for "(LIB)A.H" with `open` 0 the product is "LIB", the
  // document starts at 5 and the result is 8.
  return at;
}

}  // namespace

void TolbunRules::Add(TolbunRule rule) {
  // Entered before the push, while the size is still the new rule's index. emplace leaves an
  // existing entry alone, which is what makes the first definition win.
  index_.emplace(Upper(rule.name), rules_.size());
  rules_.push_back(std::move(rule));
}

const TolbunRule* TolbunRules::Find(std::string_view name) const {
  const auto found = index_.find(Upper(name));
  // The pointer leads into the vector, so a later Add may invalidate it; all rules are to be
  // collected before the conversion looks any up.
  return found == index_.end() ? nullptr : &rules_[found->second];
}

int tolbun_is_command_line(std::string_view line) {
  return !line.empty() && IsBlank(line[0]) && line.find_first_not_of(" \t") != std::string_view::npos;
}

void tolbun_add_line(std::vector<std::string>& lines, std::string line) {
  if (line.empty()) line.assign(1, kTolbunEmptyLine);
  lines.push_back(std::move(line));
}

void tolbun_collect_rules(const std::vector<std::string>& lines, TolbunRules& rules) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] != '.') continue;
    // The name ends at the first ':' or space, so ".c.obj:" and ".c.obj :" both give ".C.OBJ". A
    // line with neither is skipped.
    const std::size_t end = line.find_first_of(": ");
    if (end == std::string::npos || end == 0) continue;
    TolbunRule rule;
    rule.name = Upper(std::string_view(line).substr(0, end));
    while (i + 1 < lines.size() && tolbun_is_command_line(lines[i + 1])) rule.commands.push_back(lines[++i]);
    rules.Add(std::move(rule));
  }
}

int tolbun_resolve_reference(std::string& line, std::string& file, std::string& extension, TolbunCache& cache) {
  int unresolved = 0;
  file.clear();
  extension.clear();
  // A '(' after the first '#' is in a comment.
  const std::size_t comment = line.find('#');
  // A view into `line`, as are product and document below, so `line` must not change until the
  // last piece has been copied out.
  const std::string_view text(line);
  std::string out;
  // The end of the last reference replaced; everything before it is already in `out`.
  std::size_t copied = 0;
  bool first = true;
  for (std::size_t at = text.find('('); at < text.size() && at < comment; at = text.find('(', at + 1)) {
    // A reference starts the text or follows a blank or ':', which leaves macros such as "$(CC)"
    // alone.
    if (at > 0 && !IsBlank(text[at - 1]) && text[at - 1] != ':') continue;
    std::string_view product, document;
    const std::optional<std::size_t> end = ParseReference(text, at, product, document);
    if (!end) continue;
    const std::string reference = "(" + std::string(product) + ")" + std::string(document);
    std::string path;
    std::string document_extension;
    if (cstr_CompareNoCase(document, "CIL") == 0) {
      cmd_ShowCil(kTolbunContext, product, path, std::nullopt);
    } else if (!cache.Lookup(product, document, path, document_extension)) {
      cmd_ResolveDocumentFile(kTolbunContext, reference, path, first ? &document_extension : nullptr);
    }
    // The first reference alone decides the source. If it fails, file and extension stay empty
    // even when a later one resolves, and the line gets no generated commands.
    if (first) {
      first = false;
      file = path;
      extension = path.empty() ? std::string() : "." + document_extension;
    }
    if (path.empty()) {
      // The services say why (an unknown product, no default version, a
      // document the version does not hold); the make file names it as
      // written.
      msg_ReportF(MSG_WARNING, "%s: reference not resolved: %s", kTolbunContext, reference);
      ++unresolved;
      // `copied` stays put, so the unresolved text is carried over with the next piece appended.
      continue;
    }
    out.append(text.substr(copied, at - copied));
    out += path;
    copied = *end;
    // The loop searches from at + 1, that is from *end. In ": (LIB)A.H (LIB)B.H" the first
    // reference spans 2 to 9, `at` becomes 9 and the next '(' is found at 11.
    at = *end - 1;
  }
  if (copied == 0) return unresolved;
  out.append(text.substr(copied));
  line = std::move(out);
  return unresolved;
}

void tolbun_apply_rule(TolbunWriter& writer, const TolbunRules& rules, std::string_view word,
                       std::string_view source_file, std::string_view source_extension) {
  // Split at the first '.': "main.obj" from a ".c" source looks up ".c.obj" with stem "main". A
  // word without a dot looks up ".c" alone, and "$*" becomes nothing.
  const std::size_t dot = word.find('.');
  std::string name(source_extension);
  std::string_view stem;
  if (dot != std::string_view::npos) {
    const std::size_t end = word.find_first_of(" \t", dot);
    name += word.substr(dot, end == std::string_view::npos ? std::string_view::npos : end - dot);
    stem = word.substr(0, dot);
  }
  const TolbunRule* rule = rules.Find(name);
  if (!rule) return;
  for (const std::string& command : rule->commands) writer.Line(ExpandCommand(command, source_file, stem));
}

int tolbun_convert_lines(TolbunWriter& writer, const std::vector<std::string>& lines, const TolbunRules& rules,
                         TolbunCache& cache) {
  int unresolved = 0;
  std::string file;
  std::string extension;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i] == std::string(1, kTolbunEmptyLine) ? std::string_view() : lines[i];
    const std::size_t colon = line.find(':');
    // Without a colon the target is empty and the whole line is searched; otherwise the search
    // covers the text from the colon on, and the target stays as written.
    const std::string_view target = colon == std::string_view::npos ? std::string_view() : line.substr(0, colon);
    std::string rest(colon == std::string_view::npos ? line : line.substr(colon));
    {
      LineReports reports(i + 1);
      unresolved += tolbun_resolve_reference(rest, file, extension, cache);
    }
    const bool has_commands = i + 1 < lines.size() && tolbun_is_command_line(lines[i + 1]);
    // A suffix rule's own line, such as ".C.OBJ:", has no reference and so is copied here; its
    // command lines follow in their own turns.
    if (target.empty() || file.empty() || extension.empty() || has_commands) {
      writer.Line(std::string(target) + rest);
      continue;
    }
    // Each target of a dependency without commands gets a line and the
    // commands of its suffix rule.
    std::vector<std::string_view> words;
    // "a.obj b.obj: (LIB)A.C" gives the words "a.obj" and "b.obj". Each is written with the same
    // rest, colon included, and followed by its own commands, since "$*" differs between them.
    for (std::size_t at = target.find_first_not_of(" \t"); at != std::string_view::npos;) {
      const std::size_t end = target.find_first_of(" \t", at);
      words.push_back(target.substr(at, end == std::string_view::npos ? end : end - at));
      at = end == std::string_view::npos ? end : target.find_first_not_of(" \t", end);
    }
    // Nothing but blanks before the colon gives no word, and without this the line would be lost.
    if (words.empty()) writer.Line(std::string(target) + rest);
    for (std::string_view word : words) {
      writer.Line(std::string(word) + rest);
      tolbun_apply_rule(writer, rules, word, file, extension);
    }
  }
  return unresolved;
}
