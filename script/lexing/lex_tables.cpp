/*
 * Holds the language's fixed words in three tables and searches them row by row, from text to row
 * for the lexer and from code back to text for printing tokens. The first row that fits wins, so
 * row order matters where one word begins another and no whole-word test is made.
 */
#include "script/lexing/lex_tables.h"

#include "script/lexing/type_code.h"

namespace {

constexpr LexWord kReserved[] = {
    {"if", RW_IF},       {"else", RW_ELSE},   {"class", RW_CLASS}, {"return", RW_RETURN},
    {"loop", RW_LOOP},   {"break", RW_BREAK}, {"const", RW_CONST}, {"try", RW_TRY},
    {"catch", RW_CATCH}, {"throw", RW_THROW}, {"iterate", RW_ITERATE}, {"in", RW_IN},
};

// Looked up with whole_word, so "StringList" passes over the "String" row: the 'L' after it
// continues a name.
constexpr LexWord kDatatypes[] = {
    {"void", TC_VOID},
    {"String", TC_STRING},
    {"StringList", TC_STRINGLIST},
    {"KVDocument", TC_KVDOCUMENT},
    {"KVDocVers", TC_KVDOCVERS},
    {"KVVersion", TC_KVVERSION},
    {"KVProduct", TC_KVPRODUCT},
    {"KVAttribute", TC_KVATTRIBUTE},
    {"KVDocVersAttr", TC_KVDOCVERSATTR},
    {"KVFilter", TC_KVFILTER},
    {"KVAlias", TC_KVALIAS},
    {"KVBranch", TC_KVBRANCH},
    {"KVPath", TC_KVPATH},
    {"KVServer", TC_KVSERVER},
    {"int", TC_INT},
    {"float", TC_FLOAT},
    {"StringTree", TC_STRINGTREE},
    {"File", TC_FILE},
    {"Directory", TC_DIRECTORY},
    {"CacheItem", TC_CACHEITEM},
    {"KVQuery", TC_KVQUERY},
    {"SVDocument", TC_SVDOCUMENT},
    {"SVVersion", TC_SVVERSION},
    {"SVProduct", TC_SVPRODUCT},
    {"SVAlias", TC_SVALIAS},
    {"SVDocVers", TC_SVDOCVERS},
    {"SVExternalFile", TC_SVEXTERNALFILE},
    {"SVExternalProduct", TC_SVEXTERNALPRODUCT},
    {"KVDocumentList", TC_KVDOCUMENTLIST},
    {"KVDocVersList", TC_KVDOCVERSLIST},
    {"KVVersionList", TC_KVVERSIONLIST},
    {"KVProductList", TC_KVPRODUCTLIST},
    {"KVAliasList", TC_KVALIASLIST},
    {"KVBranchList", TC_KVBRANCHLIST},
    {"KVPathList", TC_KVPATHLIST},
    {"SVDocumentList", TC_SVDOCUMENTLIST},
    {"SVVersionList", TC_SVVERSIONLIST},
    {"SVProductList", TC_SVPRODUCTLIST},
    {"SVAliasList", TC_SVALIASLIST},
    {"SVDocVersList", TC_SVDOCVERSLIST},
    {"MergeState", TC_MERGESTATE},
};

// Matched without the whole-word test, so order decides: "<=5" gives DL_LESSEQUAL because "<="
// stands before "<". The other way round it would give DL_LESS and then DL_ASSIGN.
constexpr LexWord kDelimiters[] = {
    {",", DL_COMMA},      {";", DL_SEMICOLON}, {"(", DL_LPAREN},       {")", DL_RPAREN},
    {"{", DL_LBRACE},     {"}", DL_RBRACE},    {".", DL_DOT},          {"+", DL_PLUS},
    {"-", DL_MINUS},      {"==", DL_EQUAL},    {"=", DL_ASSIGN},       {"!=", DL_NOTEQUAL},
    {"<=", DL_LESSEQUAL}, {"<", DL_LESS},      {">=", DL_GREATEREQUAL}, {">", DL_GREATER},
    {"&&", DL_AND},       {"||", DL_OR},       {"!", DL_NOT},          {"/", DL_DIVIDE},
    {"*", DL_TIMES},
};

}  // namespace

LexTable ReservedWords() { return kReserved; }
LexTable DatatypeWords() { return kDatatypes; }
LexTable DelimiterWords() { return kDelimiters; }

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$';
}

const LexWord* LexTable_Match(std::string_view text, LexTable table, bool whole_word) {
  for (const LexWord& word : table) {
    if (!text.starts_with(word.text)) continue;
    // A word that ends the text counts as whole, and the size test keeps the index in range. For
    // "iffy" the "if" row is skipped, not the search ended, since a later row may still fit.
    if (whole_word && text.size() > word.text.size() && IsNameChar(text[word.text.size()])) {
      continue;
    }
    return &word;
  }
  return nullptr;
}

// Codes repeat between tables (1 is both RW_CLASS and DL_PLUS), so the caller must pass the table
// that belongs to the token's kind.
std::string_view LexTable_NameOf(int code, LexTable table) {
  for (const LexWord& word : table) {
    if (word.code == code) return word.text;
  }
  return {};
}
