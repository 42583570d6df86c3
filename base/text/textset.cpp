#include "base/text/textset.h"

#include "base/text/latin1.h"
#include "base/text/message.h"

namespace {

// The fold of mtext_CompareNoCase: two texts are equal ignoring case exactly
// when their folded forms are equal.
std::string Fold(std::string_view text) {
  std::string key(text);
  for (char& c : key) c = static_cast<char>(latin1_Lower(static_cast<unsigned char>(c)));
  return key;
}

// The format with its first "%s" replaced by text and "%%" by "%". The
// format is never handed to printf, so a stray conversion cannot read
// arguments that are not there.
std::string Fill(std::string_view format, std::string_view text) {
  std::string out;
  bool filled = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (format[i + 1] == 's' && !filled) {
        out += text;
        filled = true;
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

}  // namespace

int TextSet::Add(std::string_view text) {
  if (!keys_.insert(Fold(text)).second) return 0;
  texts_.emplace_back(text);
  return 1;
}

int TextSet::Contains(std::string_view text) const { return keys_.count(Fold(text)) != 0; }

void TextSet::Clear() {
  texts_.clear();
  keys_.clear();
}

void TextSet::Print() const {
  for (const std::string& text : texts_) msg_Output(text);
}

void TextSet::PrintFormat(std::string_view format) const {
  for (const std::string& text : texts_) msg_Output(Fill(format, text));
}

void TextSet::ReportEach(std::string_view format) const {
  for (const std::string& text : texts_) msg_Report(Fill(format, text), MSG_ERROR);
}

void textset_Union(TextSet& result, const TextSet& a, const TextSet& b) {
  TextSet out(a);
  for (const std::string& text : b) out.Add(text);
  result = std::move(out);
}

void textset_Intersect(TextSet& result, const TextSet& a, const TextSet& b) {
  TextSet out;
  for (const std::string& text : a)
    if (b.Contains(text)) out.Add(text);
  result = std::move(out);
}

void textset_Subtract(TextSet& result, const TextSet& a, const TextSet& b) {
  TextSet out;
  for (const std::string& text : a)
    if (!b.Contains(text)) out.Add(text);
  result = std::move(out);
}
