// The kinds of system call a run made and how many of each, read from
// strace's count ("strace -c": "% time seconds usecs/call calls [errors]
// syscall" rows), for the tests that kill a run at each of its calls.
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

inline std::vector<std::pair<std::string, int>> StraceCallKinds(const std::string& summary) {
  std::vector<std::pair<std::string, int>> kinds;
  std::istringstream in(summary);
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    std::vector<std::string> fields;
    for (std::string field; row >> field;) fields.push_back(field);
    if (fields.size() < 5 || fields.back() == "total" || fields.back() == "syscall") continue;
    if (fields[3].find_first_not_of("0123456789") != std::string::npos) continue;
    kinds.emplace_back(fields.back(), std::stoi(fields[3]));
  }
  return kinds;
}
