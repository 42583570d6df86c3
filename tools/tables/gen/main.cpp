// The build-time table generator: quismo_gen <grammar file> <output file>.
// Reads the grammar, checks it and writes its tables; a grammar with an
// error writes nothing and ends with exit code 1.
#include <fstream>
#include <iterator>
#include <string>

#include "base/text/message.h"
#include "tools/tables/quismo.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    msg_Report("Usage: quismo_gen <grammar file> <output file>", MSG_ERROR);
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    msg_ReportF(MSG_ERROR, "Cannot read the grammar %s", argv[1]);
    return 1;
  }
  std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    msg_ReportF(MSG_ERROR, "Cannot read the grammar %s", argv[1]);
    return 1;
  }
  QuismoGrammar grammar;
  if (quismo_read_grammar(grammar, document) != 0) return 1;
  if (quismo_check(grammar) != 0) return 1;
  return quismo_write_tables(argv[2], grammar) == 0 ? 0 : 1;
}
