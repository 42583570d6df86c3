// Reading a whole database file at once.
//
// A product's cil file can hold a hundred thousand lines; reading it in one
// system call and splitting it in memory keeps a load near the cost of
// copying the file. The rules are those of every database reader: the first
// line must be an acceptable header, lines end in LF or CR LF, and a line
// longer than the 300 characters other sites' readers take is an error, not
// something to cut.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <memory>

struct StoreLines {
  // The file's content, left uninitialised before the read: a large file
  // would otherwise be written twice.
  std::unique_ptr<char[]> bytes;
  size_t size = 0;
  std::vector<std::string_view> lines;  // into bytes, header excluded, no line ends
};

// 0; -1 with `message` ("Open file: %s: %s", "Unable to read file %s",
// "Illegal format in file %s", "Line longer than 300 characters in file %s")
// and `not_found` set when the file does not exist. Reports nothing.
int store_ReadLines(const std::string& path, StoreLines& out, std::string& message,
                    bool& not_found);
