// The sorted list behind "show matrix": each record pairs a name with the
// text collected for it. Records are kept in the order of their names
// ignoring case; a record's text grows by AppendText up to the length of one
// stored line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class MatrixList {
 public:
  struct Record {
    std::string name;
    std::string text;
  };

  // The longest text a record holds: one line of a stored file.
  static constexpr size_t kMaxText = 300;

  // <0, 0, >0 as a sorts before, with or after b (names ignoring case).
  static int Compare(const Record& a, const Record& b);

  // Inserts a record in sorted position (after records of an equal name) and
  // makes it current.
  void Add(std::string name, std::string text = {});
  // Makes the first record named `name` (ignoring case) current; 0 or -1.
  int Find(std::string_view name);
  // Appends to the current record's text: sets it when empty, else appends
  // when the result stays within kMaxText; a longer result leaves it as it is
  // and answers -1.
  int AppendText(std::string_view text);

  const std::vector<Record>& Records() const { return records_; }
  const Record* Current() const;

 private:
  std::vector<Record> records_;
  size_t current_ = 0;
};
