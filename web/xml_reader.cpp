#include "web/xml_reader.h"

#include <cstdint>

#include "base/sys/encodings.h"
#include "base/text/latin1.h"
#include "web/embedded_doc.h"

namespace {

// Longer than any entity this reader knows ("&#x10FFFF;"), so giving up
// after it changes no result and keeps a line of '&' linear.
constexpr size_t kEntityLimit = 16;

WString FromUtf8(std::string_view text) {
  WString wide;
  wstr_AssignUtf8(wide, text);
  if (!wide.HasText()) wide.CStr();
  return wide;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (latin1_Lower(static_cast<unsigned char>(a[i])) != latin1_Lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The text of the entity named between '&' and ';'; false when unknown.
bool DecodeEntity(std::string_view name, std::string& out) {
  static constexpr struct {
    std::string_view name;
    char c;
  } kNamed[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& entity : kNamed) {
    if (EqualsNoCase(name, entity.name)) {
      out += entity.c;
      return true;
    }
  }
  if (name.size() < 2 || name[0] != '#') return false;
  std::string_view digits = name.substr(1);
  int base = 10;
  if (digits[0] == 'x' || digits[0] == 'X') {
    base = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty()) return false;
  std::uint32_t value = 0;
  for (char c : digits) {
    int digit = c >= '0' && c <= '9' ? c - '0'
                : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
    if (digit < 0) return false;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    if (value > 0x10FFFF) return false;
  }
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return false;
  std::u16string units;
  if (value < 0x10000) {
    units += static_cast<char16_t>(value);
  } else {
    units += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
    units += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
  }
  out += wstr_ToUtf8(WString::FromWide(units));
  return true;
}

bool IsNameStart(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80; }

// After '&': decodes a known entity into the text, or keeps the '&' as text
// and leaves the characters after it to be read again.
void ReadEntity(CharStream& in, std::string& text) {
  in.Mark();
  std::string name;
  bool closed = false;
  while (name.size() <= kEntityLimit && !in.AtLineEnd()) {
    int c = in.Peek();
    if (c == ';') {
      in.Next();
      closed = true;
      break;
    }
    if (c == ' ' || c == '<' || c == '&' || c == 0) break;
    name += static_cast<char>(in.Next());
  }
  if (closed && DecodeEntity(name, text)) {
    in.Commit();
    return;
  }
  in.Reset();
  text += '&';
}

// Characters up to one of the stops (or the end); the stop stays unread.
std::string ReadUntil(CharStream& in, std::string_view stops) {
  std::string out;
  for (int c = in.Peek(); c != 0 && stops.find(static_cast<char>(c)) == std::string_view::npos; c = in.Peek()) {
    out += static_cast<char>(in.Next());
  }
  return out;
}

// After "<?": skipped up to and including its '>'.
void SkipProlog(CharStream& in) {
  for (int c = in.Next(); c != 0 && c != '>'; c = in.Next()) {
  }
}

// After "</".
void ReadEndTag(CharStream& in, XmlBuilder& builder) {
  std::string name = ReadUntil(in, ">");
  in.Next();
  while (!name.empty() && name.back() == ' ') name.pop_back();
  size_t start = name.find_first_not_of(' ');
  builder.FlushText(false);
  builder.EndElement(start == std::string::npos ? std::string_view() : std::string_view(name).substr(start));
}

void ReadAttributes(CharStream& in, XmlElement& element, bool& closed) {
  closed = false;
  for (int c = in.Peek(); c != 0; c = in.Peek()) {
    if (c == ' ') {
      in.Next();
      continue;
    }
    if (c == '>') {
      in.Next();
      return;
    }
    if (c == '/') {
      in.Next();
      if (in.Peek() == '>') {
        in.Next();
        closed = true;
        return;
      }
      continue;
    }
    std::string name = ReadUntil(in, "= />");
    std::string value;
    if (in.Peek() == '=') {
      in.Next();
      int quote = in.Peek();
      if (quote == '"' || quote == '\'') {
        in.Next();
        value = ReadUntil(in, quote == '"' ? "\"" : "'");
        in.Next();
      } else {
        value = ReadUntil(in, "/> ");
      }
    }
    if (!name.empty()) element.AddAttribute(FromUtf8(name), FromUtf8(xml_DecodeEntities(value)));
  }
}

// After '<' and a letter. Answers true when the rest of the line was taken
// by an embedded document.
bool ReadStartTag(CharStream& in, XmlBuilder& builder) {
  builder.FlushText(false);
  std::string name = ReadUntil(in, "/> ");
  XmlElement* element = builder.StartElement(name);
  bool closed = false;
  ReadAttributes(in, *element, closed);
  if (closed) {
    builder.CloseCurrent();
    return false;
  }
  if (!EqualsNoCase(name, "embeddeddoc")) return false;
  std::string file;
  if (xml_DecodeFile([&in](std::string& line) { return in.NextLine(line); }, file) == 0) {
    WString text;
    text.AssignEscaped(file);
    element->AddText(text);
    return true;
  }
  // The rest of a broken document is data, not text: read as text, a data
  // line would stand where the file's name belongs.
  std::string rest;
  while (in.NextLine(rest) == 0 && !rest.empty()) {
  }
  return true;
}

}  // namespace

std::string xml_DecodeEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c != '&') {
      out += c;
      ++i;
      continue;
    }
    size_t end = text.find_first_of(";& <", i + 1);
    if (end != std::string_view::npos && text[end] == ';' && end - i - 1 <= kEntityLimit &&
        DecodeEntity(text.substr(i + 1, end - i - 1), out)) {
      i = end + 1;
    } else {
      out += '&';
      ++i;
    }
  }
  return out;
}

XmlBuilder::XmlBuilder() : root_(std::make_unique<XmlElement>(WString("xml"))) { open_.push_back(root_.get()); }

void XmlBuilder::FlushText(bool keep_empty) {
  if (text_.empty() && !keep_empty) return;
  open()->AddText(FromUtf8(text_));
  text_.clear();
}

void XmlBuilder::StreamAt(int depth, std::function<void(const XmlElement&)> taken) {
  stream_depth_ = depth > 0 ? static_cast<size_t>(depth) : 0;
  taken_ = std::move(taken);
}

XmlElement* XmlBuilder::StartElement(std::string_view name) {
  if (open_.size() == 1) ++roots_;
  XmlElement* element = open()->AddElement(FromUtf8(name));
  open_.push_back(element);
  return element;
}

void XmlBuilder::Pop() {
  const size_t depth = open_.size() - 1;
  XmlElement* closed = open_.back();
  open_.pop_back();
  if (!taken_ || depth != stream_depth_) return;
  taken_(*closed);
  // Everything before it under the parent was handed out already.
  open()->FreeChildren();
}

void XmlBuilder::CloseCurrent() {
  if (open_.size() > 1) Pop();
}

void XmlBuilder::EndElement(std::string_view name) {
  if (open_.size() > 1 && open()->NameIs(FromUtf8(name).View())) {
    Pop();
  } else {
    mismatched_ = true;
  }
}

std::unique_ptr<XmlElement> XmlBuilder::TakeRoot() {
  open_.clear();
  return std::move(root_);
}

int xml_ParseLoop(CharStream& in, XmlBuilder& builder) {
  std::string& text = builder.text();
  bool ended = false;
  while (!ended && in.Peek() == ' ') ended = in.Next() == 0;
  // Set when an embedded document took the rest of a line, so that its
  // end gives no text.
  bool line_taken = false;
  while (!ended) {
    if (in.Peek() == 0) break;
    if (in.AtLineEnd()) {
      // A line of text between tags becomes one text node; an empty line
      // an empty one, which is how the writer puts out an empty text.
      if (!text.empty() || (in.Line().empty() && !line_taken)) builder.FlushText(true);
      line_taken = false;
      if (in.Next() == 0) break;
      continue;
    }
    int c = in.Next();
    if (c == '<') {
      int after = in.Peek();
      if (after == '?') {
        SkipProlog(in);
      } else if (after == '/') {
        in.Next();
        ReadEndTag(in, builder);
      } else if (IsNameStart(after)) {
        line_taken = ReadStartTag(in, builder);
      } else {
        text += '<';
      }
    } else if (c == '&') {
      ReadEntity(in, text);
    } else if (c == ' ') {
      // Blanks before a text on its line are indentation, not content.
      if (!text.empty()) text += ' ';
    } else {
      text += static_cast<char>(c);
    }
  }
  builder.FlushText(false);
  return in.error();
}
