/*
 * Formats a message from a printf-style text and a list of typed arguments. msg_FormatArgs copies
 * plain characters, parses each conversion with msg_ParseSpec and takes its arguments in order.
 * Texts are padded and appended here by length, so zero bytes survive; numbers and pointers go to
 * snprintf through AppendNumber, with a conversion rebuilt to match the type really passed.
 */
#include "base/text/message_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// One number in printf's own words: the conversion as written, its width and
// precision resolved, with the length the argument is handed over in.
template <typename T>
void AppendNumber(std::string& out, const MsgSpec& spec, std::string_view flags, int width, int precision,
                  std::string_view length, T value) {
  // With "%05d" the flags are "0", the width 5 and the length "ll", which gives "%05lld".
  std::string conversion = "%";
  conversion += flags;
  if (width >= 0) conversion += std::to_string(width);
  if (precision >= 0) conversion += "." + std::to_string(precision);
  conversion += length;
  conversion += spec.conversion;
  // The first call only measures. Zero is a valid result, as for "%.0d" with the value 0, and
  // appends nothing.
  const int needed = std::snprintf(nullptr, 0, conversion.c_str(), value);
  if (needed <= 0) return;
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(needed));
  // The extra byte is snprintf's closing NUL, which falls on the string's own terminator.
  std::snprintf(out.data() + at, static_cast<size_t>(needed) + 1, conversion.c_str(), value);
}

// A precision counts bytes and is an upper limit; a shorter text is taken as it is.
std::string_view TextOf(const MsgArg& arg, int precision) {
  if (arg.kind == MsgArgKind::kText)
    return precision >= 0 ? arg.text.substr(0, static_cast<size_t>(precision)) : arg.text;
  if (arg.c_text == nullptr) return "(null)";
  // A C string with a precision need not end in a NUL within it.
  return {arg.c_text, precision >= 0 ? strnlen(arg.c_text, static_cast<size_t>(precision)) : std::strlen(arg.c_text)};
}

}  // namespace

std::string msg_FormatArgs(std::string_view format, const MsgArg* args, std::size_t count) {
  std::string out;
  out.reserve(format.size() + 16 * count);
  std::size_t next = 0;
  const MsgArg none;
  // Once the list is used up, this yields an argument with number 0 and null pointers instead of
  // reading past the end.
  auto take = [&]() -> const MsgArg& { return next < count ? args[next++] : none; };
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    const MsgSpec spec = msg_ParseSpec(format, i);
    std::string_view flags = format.substr(i + 1);
    flags = flags.substr(0, flags.find_first_not_of("-+ #0"));
    // The loop's ++i then lands on the first character after the conversion: for "%5d!" end is 3,
    // i becomes 2 and the next character read is '!'.
    i = spec.end - 1;
    if (spec.conversion == '%') {
      out += '%';
      continue;
    }
    int width = spec.width;
    int precision = spec.precision;
    bool left = spec.left;
    // Starred width, starred precision and value are taken in this order, the same in which
    // msg_FormatFits checks them.
    if (width == -2) {
      width = static_cast<int>(take().number);
      if (width < 0) {
        left = true;
        width = -width;
      }
    }
    // A negative precision argument counts as none given, as in printf.
    if (precision == -2) precision = std::max(-1, static_cast<int>(take().number));
    const MsgArg& arg = take();
    switch (spec.conversion) {
      case 's': {
        const std::string_view text = TextOf(arg, precision);
        const size_t pad = width > 0 && static_cast<size_t>(width) > text.size() ? width - text.size() : 0;
        if (!left) out.append(pad, ' ');
        out += text;
        if (left) out.append(pad, ' ');
        break;
      }
      case 'd': case 'i':
        AppendNumber(out, spec, flags, width, precision, "ll",
                     arg.wide ? arg.number : static_cast<long long>(static_cast<int>(arg.number)));
        break;
      // An int of -1 under "%x" gives ffffffff, not sixteen digits, because it narrows to unsigned
      // before it widens.
      case 'u': case 'o': case 'x': case 'X': {
        // As printf shows a negative int: in the width it was handed over in.
        const unsigned long long value = arg.wide ? static_cast<unsigned long long>(arg.number)
                                                  : static_cast<unsigned>(static_cast<int>(arg.number));
        AppendNumber(out, spec, flags, width, precision, "ll", value);
        break;
      }
      case 'c':
        AppendNumber(out, spec, flags, width, precision, "", static_cast<int>(arg.number));
        break;
      case 'p':
        AppendNumber(out, spec, flags, width, precision, "",
                     arg.kind == MsgArgKind::kCText ? static_cast<const void*>(arg.c_text) : arg.pointer);
        break;
      case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        AppendNumber(out, spec, flags, width, precision, "", arg.real);
        break;
      default:
        break;
    }
  }
  return out;
}
