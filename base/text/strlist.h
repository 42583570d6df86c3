// StrList: an ordered list of owned WString copies with a current element;
// PathList: the components of a "/"-separated key path; SepList: items in one
// 8-bit text, each followed by a separator character.
//
// A StrList starts empty, case-sensitive and without a current element.
// First/Next (and the Bytes forms in four directions) make the element they
// return current; running off either end leaves no current element. Texts
// given as 8-bit text are widened with the Latin-1 form; 8-bit results use
// the escaped 8-bit form.
#pragma once

#include <list>
#include <string>
#include <string_view>

#include "base/text/bytestring.h"
#include "base/text/wstring.h"

class StrList {
 public:
  StrList() = default;
  virtual ~StrList() = default;
  StrList(const StrList&) = delete;
  StrList& operator=(const StrList&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  void Clear();
  // Both return the new count.
  int Add(std::string_view latin1);
  int AddFirst(std::string_view latin1);
  int AddString(const WString& text);
  // Appends copies of this list's elements to other.
  void CopyInto(StrList& other) const;
  // Appends copies of other's elements to this list.
  void AppendAll(const StrList& other);

  // 1 with the element copied out, 0 when there is none.
  int First(WString& out);
  int Next(WString& out);
  int FirstInto(WString& out) { return First(out); }
  int NextInto(WString& out) { return Next(out); }
  int FirstBytes(ByteString& out);
  int LastBytes(ByteString& out);
  int NextBytes(ByteString& out);
  int PrevBytes(ByteString& out);
  int CurrentBytes(ByteString& out) const;
  // The current element, or null.
  const WString* Current() const;
  // Replaces the current element's text; 0 when there is none.
  int SetCurrent(std::string_view latin1);
  // 1 when there was a current element to remove; no current one afterwards.
  int RemoveCurrent();

  int Contains(std::string_view latin1) const;
  int ContainsNoCase(std::string_view latin1) const;
  // The first element equal ignoring case becomes current (1); else 0 and no
  // current element.
  int FindNoCase(const WString& text);
  // Sets the case flag and sorts (not stable).
  void Sort(int case_sensitive);
  int CaseSensitive() const { return case_sensitive_; }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 protected:
  using Items = std::list<WString>;
  Items& items() { return items_; }

 private:
  friend class StrListIter;
  int Take(Items::iterator at, WString* wide, ByteString* bytes);

  Items items_;
  Items::iterator current_ = items_.end();
  int case_sensitive_ = 1;
};

// Walks a StrList without touching its current element.
class StrListIter {
 public:
  explicit StrListIter(const StrList* list) : list_(list) {}
  int Next(WString& out);
  int NextBytes(ByteString& out);

 private:
  const WString* Step();

  const StrList* list_;
  std::list<WString>::const_iterator at_{};
  bool first_ = true;
};

// The components are kept byte for byte: each byte of a component is one
// unit of its element, so that a component's 8-bit form (the Bytes readers,
// Join) is exactly what was split, a character outside Latin-1 in its
// internal form included, whatever its code bytes are (but NUL, which ends
// an element's text).
class PathList : public StrList {
 public:
  PathList() = default;
  explicit PathList(std::string_view path) { Split(path); }

  // Appends the components of path: runs of "/" separate them, a backslash
  // takes the next character literally; a backslash at the very end ends the
  // split. A character outside Latin-1 (ESC and its two code bytes) is one
  // character, whatever its code bytes are: a code byte that is '/' or '\\'
  // neither splits nor escapes.
  void Split(std::string_view path);
  // "/" before each component, escaped; "" for no component.
  std::string Join() const;
  void Join(ByteString& out) const { out.Assign(Join()); }
  void GetPath(ByteString& out) const { Join(out); }
  // A backslash before every "/" and every backslash (never before a code
  // byte of a character outside Latin-1).
  static std::string EscapeName(std::string_view component);
  // Removes the last component when there is one.
  void RemoveLast();
  // Applies path like a change of directory: a leading "/" starts from the
  // top, each ".." removes the last component (none when the list is
  // empty), every other component, "." too, is appended.
  void Navigate(std::string_view path);
  // The joined path that Navigate with `path` makes of the components of
  // `from`, byte for byte also where a list element could not hold a
  // component: one whose internal form holds a NUL (the code byte of a
  // character such as U+4E00) stays whole.
  static std::string Navigated(std::string_view from, std::string_view path);

 private:
  void AddComponent(std::string_view bytes);
};

class SepList {
 public:
  SepList() = default;
  explicit SepList(char separator) : separator_(separator) {}

  // Takes text and separator; a missing final separator is added.
  void Set(std::string_view text, char separator);
  void Add(std::string_view item);
  int Count() const;
  // Item n counted from 1; "" when there are fewer items.
  void Get(int n, ByteString& out) const { out.Assign(Get(n)); }
  std::string Get(int n) const;
  const std::string& Text() const { return text_; }
  char Separator() const { return separator_; }

 private:
  std::string text_;
  char separator_ = ',';
};
