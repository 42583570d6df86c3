# The peer of the table generator in the tables benchmark: reads the same
# grammar text (TABBEGIN, STATE, TRANS, TABEND lines) and writes the same C
# tables byte for byte, resolving state names through an awk array. It
# takes well-formed grammars only: it reports no grammar errors.
#
#   LC_ALL=C awk -f tables.awk grammar.grm > tables.c
BEGIN {
  split("ANY ASCII CHAR CONFSTR DECIMAL EOS EXPR FILENAME KEYWORD LAMBDA LOOKAHEAD REAL SUBEXPR SYMBOL TODELIM", names, " ")
  for (k = 1; k <= 15; ++k) kind[names[k]] = k
  for (c = 1; c < 256; ++c) code[sprintf("%c", c)] = c
  states = 0
  trans = 0
  sname[0] = "PARSEEXIT"
  number["PARSEEXIT"] = 0
  table = ""
}
{ sub(/\r$/, "") }
/^[ \t]*$/ || /^[ \t]*--/ { next }
{
  command = toupper($1)
  if (command == "TABBEGIN") {
    if (table == "") table = $2
  } else if (command == "STATE") {
    ++states
    name = toupper($2)
    sname[states] = name
    err[states] = $3
    count[states] = 0
    first[states] = trans + 1
    if (!(name in number)) number[name] = states
  } else if (command == "TRANS") {
    ++count[states]
    if (count[states] == 1) first[states] = trans + 1
    t = ++trans
    k = kind[toupper($2)]
    tkind[t] = k
    text = ""; num1 = 0; sub_ = ""; f = 3
    if (k == 2 || k == 3 || k == 4 || k == 15) {
      text = decode($3); f = 4
      if (k == 2) num1 = text == "" ? 0 : signed(code[substr(text, 1, 1)])
    } else if (k == 9) {
      text = $3; num1 = $4 + 0; f = 5
    } else if (k == 11 || k == 13) {
      sub_ = toupper($3); f = 4
    }
    ttext[t] = text; tnum1[t] = num1; tsub[t] = sub_
    tnext[t] = $f == "-" ? "-" : toupper($f)
    ta1[t] = $(f + 1); ta2[t] = $(f + 2)
  }
}
END {
  for (s = 0; s <= states; ++s) {
    if (count[s] == 0) continue
    print "static parstrans_t _far trans" s "[] = {"
    for (n = 1; n <= count[s]; ++n) {
      t = first[s] + n - 1
      k = tkind[t]
      next_ = tnext[t] == "-" ? s + 1 : number[tnext[t]]
      sub_ = (k == 11 || k == 13) ? number[tsub[t]] : 0
      str = (k == 3 || k == 4 || k == 9 || k == 15) ? escape(ttext[t]) : ""
      printf "{%s_TOK_C, %s, %s, \"%s\", %d, %d, %d}%s\n", names[k], ta1[t], ta2[t], str, tnum1[t], sub_, next_, n < count[s] ? "," : ""
    }
    print "};"
  }
  print "static parsstate_t _far " table "[] = {"
  printf "%s", (states > 0 ? "{0, 0, NULL}" : "{0, 0, NULL},")
  for (s = 1; s <= states; ++s)
    printf ",\n{%s, %d, %s}", err[s], count[s], count[s] ? "trans" s : "NULL"
  print "\n};"
}
function signed(c) { return c > 127 ? c - 256 : c }
# Character codes written as "<", digits and ">"; code 0 ends the string.
function decode(s,    out, i, c, v, at) {
  out = ""
  for (i = 1; i <= length(s); ++i) {
    c = substr(s, i, 1)
    if (c != "<" || i == length(s)) { out = out c; continue }
    v = 0
    for (at = i + 1; at <= length(s) && substr(s, at, 1) ~ /[0-9]/; ++at) v = (v * 10 + substr(s, at, 1)) % 256
    if (v == 0) break
    out = out sprintf("%c", v)
    i = at
  }
  return out
}
function escape(s,    out, i, c, b) {
  out = ""
  for (i = 1; i <= length(s); ++i) {
    c = substr(s, i, 1); b = code[c]
    if (c == "\"") out = out "\\\""
    else if (c == "\\") out = out "\\\\"
    else if (c == "\t") out = out "\\t"
    else if (c == "\n") out = out "\\n"
    else if (c == "\r") out = out "\\r"
    else if (b < 32 || b >= 127) out = out sprintf("\\%03o", b)
    else out = out c
  }
  return out
}
