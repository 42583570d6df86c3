// The three syntaxes of file specifications that a convert (mount) table maps
// between: DOS paths with '\', Unix paths with '/', and logical
// specifications with a device or logical name and a bracketed directory
// ("DISK:", "DISK:[PROJ.SRC]", "DISK:<PROJ.SRC>").
//
// A specification is made once from a convert-file word (`filespec_New`) and
// then only answers questions about its syntax; the convert table owns it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

enum class SpecKind { Dos, Unix, Logical };

class FileSpec {
 public:
  virtual ~FileSpec() = default;

  virtual SpecKind Kind() const = 0;
  int IsUnix() const { return Kind() == SpecKind::Unix ? 1 : 0; }

  // Whether the character at `pos` of `text` separates components in this
  // syntax. The text is a name masked (esc_Masked), so that no code byte
  // of an escape passes for a separator.
  virtual bool IsSeparatorAt(std::string_view text, size_t pos) const = 0;
  // The separator this syntax writes; `last` asks for the one that closes the
  // directory part (a closing bracket in the logical syntax).
  virtual char SeparatorChar(bool last) const = 0;
  // Length of the start of `name` that equals this specification's text, in
  // this syntax's comparison; none when it does not match.
  virtual std::optional<size_t> MatchStart(std::string_view name) const = 0;
  // Translates a parent or relative-directory marker of this syntax at `pos`
  // into the plain form ("..", or nothing); answers how many characters of
  // `text` (masked, as for IsSeparatorAt) were consumed (0: no marker here).
  virtual size_t StepToPlain(std::string_view text, size_t pos, std::string& out) const;

  const std::string& Text() const { return text_; }
  // Takes the text; `mask` is its esc_Masked form when it holds an escape,
  // else empty (filespec_New works it out once, to class the text).
  virtual void SetText(std::string_view text, std::string_view mask);
  // Whether the text's last character is `c` (not a code byte of an escape).
  bool EndsWith(char c) const {
    return !text_.empty() && text_.back() == c && (!escaped_ || EndsInCharacter());
  }

 protected:
  // Keeps the text, and whether it holds an escape (`mask` not empty).
  void Keep(std::string_view text, std::string_view mask) {
    text_.assign(text);
    escaped_ = !mask.empty();
  }
  // Drops the text's last character, one of the syntax (EndsWith).
  void DropLast() { text_.pop_back(); }
  // The length of the start of `name` that equals the text, comparing
  // each character that is no escape by `same`, each escape exactly.
  template <typename Same>
  std::optional<size_t> MatchChars(std::string_view name, Same same) const;

  std::string text_;

 private:
  // Whether the last byte of the text is a character, not a code byte of
  // an escape; only a walk from the start tells.
  bool EndsInCharacter() const;

  // Whether the text holds an ESC byte: most names hold none, and only
  // then can a byte of theirs be a code byte that passes for a letter or
  // a separator.
  bool escaped_ = false;
};

// The class of a text: DOS, Unix or logical, or none. `from_file` is set for
// convert-file words, which are classified more strictly.
std::unique_ptr<FileSpec> filespec_New(std::string_view text, bool from_file);
// A specification of the given class with no text; the root of a table.
std::unique_ptr<FileSpec> filespec_NewRoot(SpecKind kind);
