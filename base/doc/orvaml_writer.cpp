/*
 * Encodes items as ORVAML lines and passes each finished line to the node below. Short items
 * gather on a shared line, while items with numbers, texts or files end it, since their content
 * runs to the line's end. The Put methods return nothing, so the first failed write is kept in
 * status_, stops later output and is answered by the encoder's Close. Close also sends the last
 * gathered line, so it must run before the output counts as complete.
 */
#include "base/doc/orvaml_writer.h"

#include <cstdio>

#include "base/doc/orvaml_attachment.h"

namespace {

void AppendAscii(std::u16string& line, std::string_view text) {
  for (char c : text) line += static_cast<char16_t>(static_cast<unsigned char>(c));
}

}  // namespace

OrvamlTextWriter::OrvamlTextWriter(WRITER* output) : output_(output) { line_.reserve(kLimit + 1); }

int OrvamlTextWriter::WriteLine(std::u16string_view line) {
  if (status_ != 0) return status_;
  entry_.AssignWide(line);
  if (!entry_.HasText()) entry_.SetWide(u"");
  int result = output_ ? output_->WriteEntry(entry_) : -1;
  if (result != 0) status_ = result;
  return result;
}

void OrvamlTextWriter::EndLine() {
  WriteLine(line_);
  line_.clear();
}

void OrvamlTextWriter::EndPending() {
  if (!line_.empty()) EndLine();
}

void OrvamlTextWriter::PutLetter(char letter) { line_ += static_cast<char16_t>(letter); }

void OrvamlTextWriter::PutContinued(std::u16string_view text) {
  while (!text.empty()) {
    // Checked only while text remains, so a text that just fills the line leaves no empty
    // continuation behind. The blank counts towards the limit, leaving kLimit - 1 characters for
    // text, and the reader removes it.
    if (Full()) {
      EndLine();
      line_ += u' ';
    }
    size_t room = kLimit - line_.size();
    size_t take = text.size() < room ? text.size() : room;
    line_.append(text.substr(0, take));
    text.remove_prefix(take);
  }
}

void OrvamlTextWriter::Start() {
  EndPending();
  AppendAscii(line_, kOrvamlHeader);
  EndLine();
}

void OrvamlTextWriter::Finish() { EndPending(); }

void OrvamlTextWriter::PutN(int flag) {
  if (Full()) EndLine();
  PutLetter(flag ? 'N' : 'n');
}

void OrvamlTextWriter::PutA() {
  if (Full()) EndLine();
  PutLetter('a');
}

void OrvamlTextWriter::PutP() {
  if (Full()) EndLine();
  PutLetter('p');
}

void OrvamlTextWriter::PutEnd(int count) {
  if (count <= 0) return;
  // A run of '/' is not split: the current line is ended first unless the run still leaves room
  // for at least one character.
  if (kLimit - line_.size() <= static_cast<size_t>(count)) EndPending();
  line_.append(static_cast<size_t>(count), u'/');
}

void OrvamlTextWriter::PutB(int flag, int number, int value) {
  EndPending();
  char text[40];
  // A zero value is left out, since the reader's default is 0: number 12 gives "b12", and with
  // value 3 "b12=3".
  if (value != 0) {
    std::snprintf(text, sizeof text, "%c%d=%d", flag ? 'B' : 'b', number, value);
  } else {
    std::snprintf(text, sizeof text, "%c%d", flag ? 'B' : 'b', number);
  }
  AppendAscii(line_, text);
  EndLine();
}

void OrvamlTextWriter::PutC(int flag, int number, const WString& text) {
  EndPending();
  char head[40];
  std::snprintf(head, sizeof head, "%c%d=", flag ? 'C' : 'c', number);
  AppendAscii(line_, head);
  if (number == kOrvamlAttachmentNumber) {
    // The head stands alone on its line because the attachment must begin on a new one.
    EndLine();
    int result = WriteAttachment(text);
    if (status_ == 0) status_ = result;
    return;
  }
  PutContinued(text.View());
  // A text runs to the end of its line, so nothing may follow it there.
  EndLine();
}

void OrvamlTextWriter::PutT(int flag, const WString& text) {
  if (Full()) EndLine();
  PutLetter(flag ? 'T' : 't');
  PutContinued(text.View());
  EndLine();
}

void OrvamlTextWriter::PutD(int flag, const WString& name, const WString& file) {
  EndPending();
  PutLetter(flag ? 'D' : 'd');
  // The name is not wrapped, as the reader takes it from this single line.
  line_.append(name.View());
  EndLine();
  // A file that cannot be opened adds a '/' here and leaves status_ alone, so later items are
  // still written; PutC stores the same result and thereby ends the output.
  if (WriteAttachment(file) == -1) PutEnd(1);
}

int OrvamlTextWriter::WriteAttachment(const WString& file) {
  // The attachment's lines bypass the shared line, so gathered items must go out first to keep
  // their order.
  EndPending();
  return orvaml_EncodeFile(file.ToEscaped(), [this](std::u16string_view line) { return WriteLine(line); });
}

OrvamlEncoder::~OrvamlEncoder() = default;

OrvamlTextWriter* OrvamlEncoder::TextWriter() {
  if (!writer_) writer_ = std::make_unique<OrvamlTextWriter>(next_writer());
  return writer_.get();
}

int OrvamlEncoder::Close() {
  if (!writer_) return 0;
  writer_->Finish();
  int status = writer_->status();
  // Pointers handed out by TextWriter end here; the next call to it makes a new writer with a
  // clear status.
  writer_.reset();
  return status;
}
