#include "script/builtins/crypt_text.h"

#include "base/sys/sys_time.h"
#include "base/text/scrambler.h"

namespace {

constexpr char kStampEnd = '\x01';
// Five characters of time and ten of date come before the user id.
constexpr std::size_t kTimeAndDate = 15;

}  // namespace

std::string crypt_Encrypt(std::string_view text) {
  std::string plain = sys_TimeText() + sys_DateText() + sys_UserId();
  plain += kStampEnd;
  plain += text;
  return scrambler_Scramble(ScramblerUse::kCrypt, plain);
}

std::string crypt_Decrypt(std::string_view scrambled) {
  std::string plain = scrambler_Unscramble(ScramblerUse::kCrypt, scrambled);
  std::size_t mark = plain.size() > kTimeAndDate ? plain.find(kStampEnd, kTimeAndDate) : std::string::npos;
  // Without the mark the text was stamped without one: the reader's own
  // stamp length is the best guess at the cut.
  std::size_t cut = mark != std::string::npos ? mark + 1 : kTimeAndDate + sys_UserId().size();
  if (plain.size() < cut) return {};
  return plain.substr(cut);
}
