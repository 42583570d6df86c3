/*
 * Skips and trims white space, edits byte texts in place and cuts them into tokens. The trimming
 * and skipping functions share one test for space, and their C text forms hand a null back.
 * cstr_TakeToken copies the token and leaves its input alone, whereas cstr_Token writes into the
 * text and keeps its place in one state for the process, so two texts cannot be tokenised in
 * turns.
 */
#include <cstring>

#include "base/text/cstr.h"

int cstr_IsSpace(int c) {
  switch (c) {
    case ' ': case '\f': case '\n': case '\r': case '\t': case '\v': case '\0':
      return 1;
    default:
      return 0;
  }
}

const char* cstr_SkipSpace(const char* text) {
  if (text == nullptr) return nullptr;
  // NUL counts as space, but the terminator ends the walk.
  while (*text != '\0' && cstr_IsSpace(static_cast<unsigned char>(*text))) ++text;
  return text;
}

// A NUL inside the view is skipped like a blank, where the C text form would stop at it.
std::string_view cstr_SkipSpace(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && cstr_IsSpace(static_cast<unsigned char>(text[i]))) ++i;
  return text.substr(i);
}

char* cstr_TrimRight(char* text) {
  if (text == nullptr) return nullptr;
  size_t n = std::strlen(text);
  while (n > 0 && cstr_IsSpace(static_cast<unsigned char>(text[n - 1]))) text[--n] = '\0';
  return text;
}

std::string& cstr_TrimRight(std::string& text) {
  while (!text.empty() && cstr_IsSpace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

std::string& cstr_Delete(std::string& text, int offset, int n) {
  // An n that reaches past the end is fine: erase stops at the end of the text.
  if (offset < 0 || n <= 0 || static_cast<size_t>(offset) >= text.size()) return text;
  text.erase(static_cast<size_t>(offset), static_cast<size_t>(n));
  return text;
}

std::string& cstr_Insert(std::string_view insertion, std::string& text, int offset) {
  // A negative offset inserts at the front.
  size_t at = offset < 0 ? 0 : std::min(static_cast<size_t>(offset), text.size());
  text.insert(at, insertion);
  return text;
}

void cstr_ReplaceChar(std::string& text, int offset, char from, char to) {
  if (offset < 0 || static_cast<size_t>(offset) > text.size()) return;
  for (size_t i = static_cast<size_t>(offset); i < text.size(); ++i)
    if (text[i] == from) text[i] = to;
}

// The search starts at the front each time, so a repeated call finds old_text again inside a
// new_text that contains it. An empty old_text is found at 0, which puts new_text in front.
size_t cstr_ReplaceFirst(std::string& text, std::string_view old_text, std::string_view new_text) {
  size_t at = text.find(old_text);
  if (at == std::string::npos) return std::string::npos;
  text.replace(at, old_text.size(), new_text);
  return at + new_text.size();
}

std::string& cstr_Clear(std::string& buffer) {
  buffer.clear();
  return buffer;
}

const char* cstr_TakeToken(const char* text, std::string_view forbidden, std::string_view delimiters,
                           std::string& token) {
  token.clear();
  if (text == nullptr) return nullptr;
  // strcspn needs a terminated set, hence the copy of the view.
  size_t n = std::strcspn(text, std::string(delimiters).c_str());
  token.assign(text, n);
  // On this refusal token still holds the text that was refused.
  if (token.find_first_of(forbidden) != std::string::npos) return nullptr;
  return text + n;
}

namespace {

struct TokenState {
  char* remembered = nullptr;  // null stands for the empty text
};

TokenState& Tokens() {
  static TokenState state;
  return state;
}

}  // namespace

// The text must be writable and stay alive until the last call, since the remembered position
// points into it. "a;;b" cut at ";" gives "a", "", "b", then null; "a;" gives "a", then null, with
// no empty token at the end.
char* cstr_Token(char* text, std::string_view delimiters) {
  TokenState& state = Tokens();
  if (text == nullptr) text = state.remembered;
  if (text == nullptr || *text == '\0') {
    state.remembered = nullptr;
    return nullptr;
  }
  char* end = text;
  while (*end != '\0' && delimiters.find(*end) == std::string_view::npos) ++end;
  if (*end != '\0') {
    *end = '\0';
    state.remembered = end + 1;
  } else {
    // Rests on the terminator, so the next call with null finds an empty text and returns null.
    state.remembered = end;
  }
  return text;
}

void cstr_TokenResetForTests() { Tokens() = TokenState{}; }

std::string util_JoinArguments(int count, const char* const* arguments) {
  std::string joined;
  for (int i = 1; i < count && arguments != nullptr; ++i) {
    if (i > 1) joined += ' ';
    // A null argument adds nothing, but its separating blank stays.
    if (arguments[i] != nullptr) joined += arguments[i];
  }
  return joined;
}
