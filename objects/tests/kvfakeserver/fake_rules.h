// The answer rules of kvfakeserver, the local-server test peer.
//
// A rules file holds one rule a line, the first that matches a request
// being used; lines that are empty or start with '#' are skipped:
//   <request name or *> [plain] [delay=<ms>] <answer>
// Answers:
//   ok <n>               OK with n data lines "1000 line<i>"
//   error <number> <text>  ERROR with the number and the rest of the line
//   raw <bytes>          the bytes as they are (\n, \r, \t, \\ and \xNN
//                        escapes), no header added
//   close                the connection is closed without a reply
//   never                no reply; the connection stays open
// "plain" answers with the header flag 0 (plain lines), else the reply is
// scrambled. Without a matching rule the answer is "ok 0".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class FakeAnswer { kOk, kError, kRaw, kClose, kNever };

struct FakeRule {
  std::string request;  // a request name, or "*"
  bool plain = false;
  int delay_ms = 0;
  FakeAnswer answer = FakeAnswer::kOk;
  int number = 0;    // data lines of ok, the number of error
  std::string text;  // the text of error, the bytes of raw
};

// The rule of one line; nothing for a line that does not read as one (the
// reason in `error`).
std::optional<FakeRule> fake_ParseRule(std::string_view line, std::string& error);
// The rule for a request name: the first match, else "ok 0".
FakeRule fake_Match(const std::vector<FakeRule>& rules, std::string_view request);
