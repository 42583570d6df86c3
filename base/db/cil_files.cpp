#include "base/db/cil_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/db/cil_line_fault.h"
#include "base/db/cil_list_check.h"
#include "base/db/cil_record.h"
#include "base/names/convert_table.h"
#include "base/names/path_names.h"
#include "base/names/path_parts.h"
#include "base/sys/check_round.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_env.h"
#include "base/sys/files/temp_names.h"
#include "base/text/byte_words.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"

namespace {

constexpr std::string_view kHeaderTag = "!Kivrasto=";
constexpr int kFormatNumber = 3;

// The characters no name may hold (a directory separator, a drive's colon,
// the end of a C string), one entry per byte.
constexpr std::array<bool, 256> kNameStops = [] {
  std::array<bool, 256> stops{};
  for (const char c : {'/', '\\', ':', '\0'}) stops[static_cast<unsigned char>(c)] = true;
  return stops;
}();

}  // namespace

std::string cil_FormatHeader() { return std::string(kHeaderTag) + std::to_string(kFormatNumber) + ",group"; }

int cil_CheckHeader(std::string_view line) {
  if (line.substr(0, kHeaderTag.size()) != kHeaderTag) return 0;
  std::string_view rest = line.substr(kHeaderTag.size());
  std::size_t i = 0;
  while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i]))) ++i;
  bool negative = false;
  if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) negative = rest[i++] == '-';
  int number = 0;
  bool digits = false;
  for (; i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])); ++i) {
    digits = true;
    if (number <= kFormatNumber) number = number * 10 + (rest[i] - '0');
  }
  // Formats 1 to 3 are read; anything after the number is not looked at.
  return digits && !negative && number >= 1 && number <= kFormatNumber ? 1 : 0;
}

bool cil_BytesWhole(std::string_view bytes, CilListKind list) {
  if (bytes.empty() || bytes.back() != '\n') return false;
  // The header is cil_OpenFile's to judge; the records follow it.
  return cil_FirstRefusedLine(bytes.substr(bytes.find('\n') + 1), list) == std::string_view::npos;
}

namespace {

constexpr std::string_view kDamaged = "damaged version list: ";

struct ReadFailures {
  unsigned long long damaged = 0;
  std::string last;                       // the last of them
  unsigned long long round = 0;           // the round the messages below were said in
  std::unordered_set<std::string> said;
};

ReadFailures& TheReadFailures() {
  static ReadFailures failures;
  return failures;
}

}  // namespace

std::string cil_DamagedMessage(std::string_view file) { return std::string(kDamaged) + std::string(file); }

std::string cil_RefusalMessage(std::string_view file, std::string_view bytes, CilListKind list) {
  const std::size_t header_end = bytes.find('\n');
  // The header's line is line 1, the records' first line 2.
  const std::string_view records = header_end == std::string_view::npos ? bytes : bytes.substr(header_end + 1);
  const std::size_t first = header_end == std::string_view::npos ? 1 : 2;
  std::size_t at = header_end == std::string_view::npos ? std::string_view::npos : cil_FirstRefusedLine(records, list);
  std::string reason;
  if (at != std::string_view::npos) {
    reason = cil_RefusedLineFault(records, at, list, first);
  } else if (!records.empty() && records.back() != '\n') {
    // Every line the file holds is a record, but the last one does not end
    // as written: the file was cut there, perhaps inside its record.
    const std::size_t last_end = records.rfind('\n');
    at = last_end == std::string_view::npos ? 0 : last_end + 1;
    reason = "the file ends inside this line: it was cut short";
  } else {
    return cil_DamagedMessage(file);
  }
  const std::string_view rest = records.substr(at);
  const std::string_view line = cil_LineWithoutCr(rest.substr(0, rest.find('\n')));
  const std::size_t number = static_cast<std::size_t>(std::count(records.begin(), records.begin() + at, '\n')) + first;
  // A line longer than a reader takes may be a whole file without a line
  // end: its start finds it.
  constexpr std::size_t kShownStart = 40;
  const bool cut = line.size() > CilRecord::kMaxLine;
  const std::string_view shown = cut ? line.substr(0, kShownStart) : line;
  return cil_DamagedMessage(file) + ": line " + std::to_string(number) + " ('" + std::string(shown) +
         (cut ? "...')" : "')") + ": " + reason;
}

void cil_ReportReadFailure(const std::string& message) {
  if (message.empty()) return;
  ReadFailures& failures = TheReadFailures();
  // Any list a reader could not read leaves its answer short, not only a
  // damaged one: one that is no list, cut before its header, or unreadable.
  ++failures.damaged;
  failures.last = message;
  const unsigned long long round = sys_CheckRound();
  if (round != failures.round) {
    failures.round = round;
    failures.said.clear();
  }
  // Outside a round (a program's own walks) every failure is said. A
  // message swallowed (a silenced look-up) is said again by the next
  // reader that meets the file.
  const bool shown = !msg_ReportsSwallowed(MSG_ERROR);
  if (round != 0 && shown && !failures.said.insert(message).second) return;
  msg_Report(message, MSG_ERROR);
}

unsigned long long cil_DamagedLists() { return TheReadFailures().damaged; }

const std::string& cil_LastReadFailure() { return TheReadFailures().last; }

int cil_OpenFile(const std::string& name, CilStream& stream, std::string* message, bool* not_found,
                 CilListKind list) {
  std::string text;
  bool missing = false;
  int result = stream.OpenRead(name, &text, &missing, list);
  if (not_found) *not_found = missing;
  if (result != 0) {
    if (message) *message = text;
    return result;
  }
  std::string header;
  if (stream.ReadLine(header) != 0) {
    if (message) *message = "Unable to read file " + name;
    stream.Close();
    return -1;
  }
  if (!cil_CheckHeader(header)) {
    if (message) *message = "Illegal format in file " + name;
    stream.Close();
    return -1;
  }
  if (!stream.Whole()) {
    if (message) {
      const std::shared_ptr<const std::string> bytes = stream.Bytes();
      *message = bytes ? cil_RefusalMessage(name, *bytes, list) : cil_DamagedMessage(name);
    }
    stream.Close();
    return -1;
  }
  if (message) message->clear();
  return 0;
}

int cil_FileExists(const std::string& name) { return rafcc_Exists(name); }

std::string cil_BaseFileName() {
  std::string name;
  if (!env_Get("CILBASE", name) || name.empty()) name = rafcc_HomeFile("cilbase.cil");
  int error = 0;
  return path_FullName(name, "", error);
}

std::string cil_ConvertPath(std::string_view path) {
  std::string converted(path);
  return convert_Global().Convert(converted);
}

namespace {

#if defined(__SSE2__)
// Whether any of the sixteen bytes is one of kNameStops'; of the low eight
// only with `mask` 0xFF.
bool AnyStop(__m128i bytes, int mask = 0xFFFF) {
  const __m128i hits =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('/'))),
                   _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(':'))));
  return (_mm_movemask_epi8(hits) & mask) != 0;
}

std::uint64_t Load64(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

std::uint32_t Load32(const char* at) {
  std::uint32_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}
#else
// Whether any of the eight bytes read at `at` is one of kNameStops'.
bool AnyStop(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return bytewords_HasByte(word, '\0') || bytewords_HasByte(word, '/') || bytewords_HasByte(word, '\\') ||
         bytewords_HasByte(word, ':');
}
#endif

}  // namespace

int cil_IsSafeName(std::string_view name) {
  if (name.empty() || (name.size() <= 2 && (name == "." || name == ".."))) return 0;
  // A view of thousands of documents asks for each: names are read sixteen
  // characters at a time (the last sixteen overlapping those before when
  // the length is no multiple of sixteen), shorter ones as two overlapping
  // halves, the shortest a table read a character.
  const std::size_t size = name.size();
  const char* at = name.data();
#if defined(__SSE2__)
  if (size < 4) {
    for (const char c : name)
      if (kNameStops[static_cast<unsigned char>(c)]) return 0;
    return 1;
  }
  if (size < 8) {
    const std::uint64_t halves = Load32(at) | (std::uint64_t{Load32(at + size - 4)} << 32);
    return AnyStop(_mm_cvtsi64_si128(static_cast<long long>(halves)), 0xFF) ? 0 : 1;
  }
  if (size <= 16) {
    const auto high = static_cast<long long>(Load64(at + size - 8));
    return AnyStop(_mm_set_epi64x(high, static_cast<long long>(Load64(at)))) ? 0 : 1;
  }
  for (std::size_t from = 0; from + 16 < size; from += 16)
    if (AnyStop(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + from)))) return 0;
  return AnyStop(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + size - 16))) ? 0 : 1;
#else
  if (size < 8) {
    for (const char c : name)
      if (kNameStops[static_cast<unsigned char>(c)]) return 0;
    return 1;
  }
  for (std::size_t from = 0; from + 8 < size; from += 8)
    if (AnyStop(at + from)) return 0;
  return AnyStop(at + size - 8) ? 0 : 1;
#endif
}

namespace {

bool CheckName(std::string_view name) {
  if (cil_IsSafeName(name)) return true;
  msg_ReportF(MSG_ERROR, "Illegal name in product database: '%.*s'", static_cast<int>(name.size()), name.data());
  return false;
}

}  // namespace

int cil_ProductDir(std::string_view name, std::string_view location, std::string& out) {
  out.clear();
  if (!CheckName(name)) return -1;
  out = path_JoinDir(location, "r" + std::string(name));
  return 0;
}

int cil_ProductCilFile(std::string_view name, std::string_view location, std::string& out) {
  if (cil_ProductDir(name, location, out) != 0) return -1;
  out += "cil.cil";
  return 0;
}

int cil_SubDir(std::string_view name, std::string_view location, std::string_view work_name, std::string& out) {
  out.clear();
  std::string joined = std::string(work_name) + std::string(name);
  if (!CheckName(work_name) || !CheckName(name) || !CheckName(joined)) return -1;
  out = path_JoinDir(location, joined);
  return 0;
}

int cil_SubDirFile(std::string_view name, std::string_view location, std::string_view work_name,
                   std::string& out) {
  if (cil_SubDir(name, location, work_name, out) != 0) return -1;
  out += "cil.cil";
  return 0;
}

std::string cil_CilDir(std::string_view location) { return path_JoinDir(location, "cil"); }

int cil_DocumentPath(const CilRecord& entry, const CilRecord& version, const CilRecord& document,
                     std::string& out) {
  out.clear();
  std::string location = cil_ConvertPath(entry.ProductLocation());
  std::string directory;
  if (!document.DocFileNumber().empty()) {
    // A stored copy: the document's stem with the copy's number as its
    // extension, in the product store directory.
    std::string stem = document.BaseName();
    if (cil_ProductDir(entry.ProductName(), location, directory) != 0 || !CheckName(stem) ||
        !CheckName(document.DocFileNumber())) {
      return -1;
    }
    out.reserve(directory.size() + stem.size() + 1 + document.DocFileNumber().size());
    out.append(directory).append(stem).append(".").append(document.DocFileNumber());
    return 0;
  }
  if (cil_SubDir(entry.ProductName(), location, version.VersionLine(), directory) != 0 ||
      !CheckName(document.DocName())) {
    return -1;
  }
  out = std::move(directory);
  out.append(document.DocName());
  return 0;
}
