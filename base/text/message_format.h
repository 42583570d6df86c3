// printf-style formatting of message texts, in which a text argument is
// taken whole.
//
// A name in the system's form may hold a zero byte inside an escape (U+0400
// is ESC 0x04 0x00), so a name handed to printf's "%s" as a C string ends
// there, and the escape left open joins the text that follows into another
// character. Here "%s" takes a std::string or std::string_view with its
// length, zero bytes and all; a C string is still read up to its NUL. The
// format is checked against the arguments when the program is compiled, as
// the compiler checks printf's: a format that does not fit its arguments
// does not compile (the error names msg_FormatDoesNotFitItsArguments).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

enum class MsgArgKind : unsigned char { kSigned, kUnsigned, kFloat, kText, kCText, kPointer };

template <typename T>
consteval MsgArgKind msg_ArgKind() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_enum_v<U>) {
    return std::is_signed_v<std::underlying_type_t<U>> ? MsgArgKind::kSigned : MsgArgKind::kUnsigned;
  } else if constexpr (std::is_integral_v<U>) {
    return std::is_signed_v<U> ? MsgArgKind::kSigned : MsgArgKind::kUnsigned;
  } else if constexpr (std::is_floating_point_v<U>) {
    return MsgArgKind::kFloat;
  } else if constexpr (std::is_convertible_v<const U&, const char*>) {
    return MsgArgKind::kCText;
  } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
    return MsgArgKind::kText;
  } else {
    static_assert(std::is_pointer_v<U> || std::is_null_pointer_v<U>, "a message argument is a number, a text or a pointer");
    return MsgArgKind::kPointer;
  }
}

// One conversion of a format, from its '%' to its conversion character.
struct MsgSpec {
  std::size_t end = 0;  // the position after the conversion character
  bool left = false;    // the '-' flag
  int width = -1;       // -2: given by an argument ("*")
  int precision = -1;   // -2: given by an argument (".*")
  char conversion = 0;  // 0 for a format that ends inside the conversion
};

// Reads the conversion that starts at format[at] (a '%').
constexpr MsgSpec msg_ParseSpec(std::string_view format, std::size_t at) {
  MsgSpec spec;
  std::size_t i = at + 1;
  auto number = [&](int& into) {
    if (i < format.size() && format[i] == '*') {
      into = -2;
      ++i;
      return;
    }
    if (i >= format.size() || format[i] < '0' || format[i] > '9') return;
    into = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') into = into * 10 + (format[i++] - '0');
  };
  while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos) {
    if (format[i] == '-') spec.left = true;
    ++i;
  }
  number(spec.width);
  if (i < format.size() && format[i] == '.') {
    ++i;
    spec.precision = 0;
    number(spec.precision);
  }
  while (i < format.size() && std::string_view("hlLqjzt").find(format[i]) != std::string_view::npos) ++i;
  if (i < format.size()) spec.conversion = format[i++];
  spec.end = i;
  return spec;
}

// Whether a conversion character takes an argument of that kind.
constexpr bool msg_ConversionTakes(char conversion, MsgArgKind kind) {
  const bool integral = kind == MsgArgKind::kSigned || kind == MsgArgKind::kUnsigned;
  switch (conversion) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'c':
      return integral;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
      return kind == MsgArgKind::kFloat;
    case 's':
      return kind == MsgArgKind::kText || kind == MsgArgKind::kCText;
    case 'p':
      return kind == MsgArgKind::kPointer || kind == MsgArgKind::kCText;
    default:
      return false;
  }
}

template <std::size_t N>
constexpr bool msg_FormatFits(std::string_view format, const std::array<MsgArgKind, N>& kinds) {
  std::size_t next = 0;
  auto take = [&](auto fits) { return next < N && fits(kinds[next++]); };
  auto integral = [](MsgArgKind k) { return k == MsgArgKind::kSigned || k == MsgArgKind::kUnsigned; };
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    const MsgSpec spec = msg_ParseSpec(format, i);
    i = spec.end - 1;
    if (spec.conversion == '%') continue;
    if (spec.width == -2 && !take(integral)) return false;
    if (spec.precision == -2 && !take(integral)) return false;
    if (!take([&](MsgArgKind k) { return msg_ConversionTakes(spec.conversion, k); })) return false;
  }
  return next == N;
}

// Not constexpr: a format checked at compile time that does not fit its
// arguments calls it and so fails to compile.
void msg_FormatDoesNotFitItsArguments();

// A format text that was checked against the kinds of its arguments.
template <typename... Args>
struct MsgFormatString {
  template <typename S>
    requires std::is_convertible_v<const S&, const char*>
  consteval MsgFormatString(const S& format) : text(format) {
    if (!msg_FormatFits(text, std::array<MsgArgKind, sizeof...(Args)>{msg_ArgKind<Args>()...}))
      msg_FormatDoesNotFitItsArguments();
  }
  const char* text;
};

template <typename... Args>
using MsgFormat = MsgFormatString<std::type_identity_t<Args>...>;

// One argument as the formatter reads it.
struct MsgArg {
  MsgArgKind kind = MsgArgKind::kSigned;
  bool wide = false;  // a number wider than int (printf's promotion)
  long long number = 0;
  double real = 0;
  const char* c_text = nullptr;
  const void* pointer = nullptr;
  std::string_view text;

  MsgArg() = default;
  template <typename T>
  MsgArg(const T& value) : kind(msg_ArgKind<T>()) {  // NOLINT(google-explicit-constructor)
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_enum_v<U>) {
      number = static_cast<long long>(value);
      wide = sizeof(U) > sizeof(int);
    } else if constexpr (std::is_integral_v<U>) {
      number = static_cast<long long>(value);
      wide = sizeof(U) > sizeof(int);
    } else if constexpr (std::is_floating_point_v<U>) {
      real = static_cast<double>(value);
    } else if constexpr (std::is_convertible_v<const U&, const char*>) {
      c_text = static_cast<const char*>(value);
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
      text = std::string_view(value);
    } else {
      pointer = value;
    }
  }
};

// The text of a checked format with its arguments.
std::string msg_FormatArgs(std::string_view format, const MsgArg* args, std::size_t count);

template <typename... Args>
std::string msg_FormatText(const char* format, const Args&... args) {
  const std::array<MsgArg, sizeof...(Args)> list{MsgArg(args)...};
  return msg_FormatArgs(format, list.data(), list.size());
}
