# Writes a grammar of n states for the tables benchmark: every state has a
# keyword, a character and a sub-expression transition to states anywhere
# in the table (by name) and goes on to the next state with "-", so that
# every state is referenced and every name must be looked up.
#
#   awk -v n=20000 -f grammar.awk > big.grm
BEGIN {
  seed = 12345
  print "-- generated: " n " states"
  print "TABBEGIN BigTable"
  for (i = 1; i <= n; ++i) {
    print "STATE S" i " " (i % 3 ? 100 + i % 50 : "ERR_" i % 11)
    print "TRANS KEYWORD WORD" i " " 1 + i % 4 " S" pick() " 1 " i % 90
    print "TRANS CHAR " (i % 5 ? "x" : "<34>") " S" pick() " 0 0"
    print "TRANS SUBEXPR S" pick() " PARSEEXIT 0 ACT_" i % 13
    if (i % 4 == 0) print "TRANS LOOKAHEAD S" pick() " S" pick() " 2 0"
    print "TRANS " (i % 2 ? "EOS" : "DECIMAL") " " (i < n ? "-" : "PARSEEXIT") " 0 0"
  }
  print "TABEND"
}
# A state number from a fixed sequence, the same on every run and awk.
function pick() {
  seed = (seed * 69069 + 1) % 4294967296
  return 1 + int(seed / 65536) % n
}
