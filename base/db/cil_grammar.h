// The grammar of a product-database line, in one place: which fields each
// record kind holds, what separates them, where a reader stops, and how a
// writer joins them. The record split (CilRecord::Parse), the writers
// (CilRecord::Format and the setters), the list check and its messages, and
// the engine's readers in place all split and join through these, so that
// a field changes here alone.
//
// Kinds, by a line's first character:
//   '+' version           line-ancestor-name-aliases-state
//   '$' document version  name;number-branch-file-mark
//   '%' product entry,
//   '`' product reference name<s>location<s>version<s>flag
//   '/' value             name<s>value<s>rest
// <s> is a TAB when the line holds one, else a blank; a writer chooses TABs
// when one of the texts it joins holds a blank. A version's fields and a
// document version's after its name are separated by '-'; the name ends at
// the first ';'. A separator beyond the last field a kind holds ends that
// field, and what follows it is no field (readers drop it, the list check
// refuses it); a value's third field is all the rest of its line.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

inline constexpr char kCilNameEnd = ';';
inline constexpr char kCilFieldMark = '-';
inline constexpr int kCilMaxFields = 5;

// The separator of an entry's or a value's fields in a line (or the text
// after its kind character).
inline char cil_TextSeparator(std::string_view line) {
  return line.find('\t') != std::string_view::npos ? '\t' : ' ';
}

// The separator a writer joins an entry's or a value's texts with.
inline char cil_WrittenSeparator(std::initializer_list<std::string_view> texts) {
  for (const std::string_view text : texts)
    if (text.find(' ') != std::string_view::npos) return '\t';
  return ' ';
}

// The character that would end field `n` (1 to 5) of a record of `kind`
// when a reader meets it inside the field: what a writer must keep out of
// it (with the line ends and NUL, which end the line).
inline char cil_FieldEnd(char kind, int n) {
  switch (kind) {
    case '+':
      return kCilFieldMark;
    case '$':
      return n == 1 ? kCilNameEnd : kCilFieldMark;
    default:
      return '\t';
  }
}

// The fields of a line as the readers take them.
struct CilSplit {
  // Fields 1 to 5; one the line does not hold is empty, at the line's end.
  std::string_view field[kCilMaxFields];
  // How many fields the line holds (a value's field 3 counts when its
  // second separator is there).
  int count = 0;
  // A separator after the last field the kind holds: `dropped` is what
  // follows it, which no reader takes.
  bool more = false;
  std::string_view dropped;
};

namespace cil_grammar_detail {

// Fields from `first` on, each ended by `separator`, the last of `last`
// cut at its own separator (what follows it is dropped); no more than
// `limit` of them are looked for. Fields are a few characters long: a plain
// scan beats a library search call per field, and every command splits
// thousands of records. Gives the place after the cutting separator, or
// null when there was none.
template <typename Sink>
[[gnu::always_inline]] inline const char* SplitAt(const char* at, const char* end, char separator, int first,
                                                  int last, int limit, Sink& sink) {
  for (int n = first;; ++n) {
    const char* const start = at;
    while (at != end && *at != separator) ++at;
    sink.Field(n, start, at);
    if (at == end) return nullptr;
    if (n + 1 == last) return at + 1;
    if (n + 1 == limit) return nullptr;
    ++at;
  }
}

}  // namespace cil_grammar_detail

// Splits `begin`..`end`, the text after a line's kind character, by the
// kind's grammar, handing each field found to `sink.Field(n, begin, end)`
// (n from 0) and what a separator after the kind's last field cuts off to
// `sink.Dropped(begin, end)`; at most `fields` fields are looked for (the
// readers that want only the first ones stop there). Any other kind is one
// field, the whole text. Inline: the record split and the readers in place
// call it for every record of every list a command reads.
template <typename Sink>
[[gnu::always_inline]] inline void cil_ScanRecord(char kind, const char* begin, const char* end, int fields,
                                                  Sink& sink) {
  using cil_grammar_detail::SplitAt;
  switch (kind) {
    case '%':
    case '`':
      if (const char* cut = SplitAt(begin, end, cil_TextSeparator({begin, static_cast<std::size_t>(end - begin)}), 0,
                                    4, fields, sink))
        sink.Dropped(cut, end);
      break;
    case '+':
      if (const char* cut = SplitAt(begin, end, kCilFieldMark, 0, kCilMaxFields, fields, sink)) sink.Dropped(cut, end);
      break;
    case '$': {
      // The name is most of the line: one library search finds its end.
      const void* const found = std::memchr(begin, kCilNameEnd, static_cast<std::size_t>(end - begin));
      const char* const at = found ? static_cast<const char*>(found) : end;
      sink.Field(0, begin, at);
      if (at != end && fields > 1) {
        if (const char* cut = SplitAt(at + 1, end, kCilFieldMark, 1, kCilMaxFields, fields, sink))
          sink.Dropped(cut, end);
      }
      break;
    }
    case '/':
      // A value's rest is one field, separators and all.
      if (const char* rest = SplitAt(begin, end, cil_TextSeparator({begin, static_cast<std::size_t>(end - begin)}), 0,
                                     2, fields, sink);
          rest && fields > 2)
        sink.Field(2, rest, end);
      break;
    default:
      sink.Field(0, begin, end);
      break;
  }
}

// The same into a CilSplit.
[[gnu::always_inline]] inline CilSplit cil_SplitRecord(char kind, std::string_view rest,
                                                       int fields = kCilMaxFields) {
  struct Sink {
    CilSplit& out;
    void Field(int n, const char* begin, const char* end) {
      out.field[n] = std::string_view(begin, static_cast<std::size_t>(end - begin));
      out.count = n + 1;
    }
    void Dropped(const char* begin, const char* end) {
      out.more = true;
      out.dropped = std::string_view(begin, static_cast<std::size_t>(end - begin));
    }
  };
  CilSplit out;
  const char* const end = rest.data() + rest.size();
  for (std::string_view& field : out.field) field = std::string_view(end, 0);
  Sink sink{out};
  cil_ScanRecord(kind, rest.data(), end, fields, sink);
  return out;
}

// A record's line by the writers' rules from its kind and fields 1 to 5:
// a version's and a document version's trailing empty fields left out as
// every writer leaves them, an entry with its three separators and its
// flag '#' (field 4 starting with '#'), a value with its rest when it has
// one. Any other kind writes field 1 as it stands.
std::string cil_JoinRecord(char kind, std::string_view f1, std::string_view f2, std::string_view f3,
                           std::string_view f4, std::string_view f5);
