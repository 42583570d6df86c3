// kvcmdref SENTENCES PAGE: writes the command reference page (run by the
// build). Exit status 1, with the reasons, when a row of the command table
// has no sentence or the sentence file is malformed.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/docs/command_reference.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kvcmdref SENTENCES PAGE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "kvcmdref: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> errors;
  std::string page = cmdref_Page(text.str(), errors);
  for (const std::string& error : errors) std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
  if (!errors.empty()) return 1;
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << page;
  out.close();
  if (!out) {
    std::fprintf(stderr, "kvcmdref: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
