/*
 * Turns the lines of the node below into items. The methods share one line and a cursor: short
 * items move the cursor along the line, while texts and attachments read ahead to the first line
 * that does not continue them, which stays in place for the next ReadItem. A failure or end met
 * while reading ahead is kept in pending_, so that the item in hand can be delivered first. Open
 * must come first, since it resets this state and checks the header.
 */
#include "base/doc/orvaml_reader.h"

#include <cstdio>

#include "base/doc/orvaml_attachment.h"
#include "base/doc/orvaml_writer.h"
#include "base/names/progress_monitor.h"
#include "base/names/temp_file.h"
#include "base/text/message.h"

int OrvamlDecoder::NextLine() {
  // Once set, the result is repeated until Open clears it, and the node below is not read past its
  // end.
  if (pending_ != 0) return pending_;
  READER* below = next_reader();
  if (!below) return -1;
  int result = below->ReadEntry(raw_);
  if (result != 0) {
    // An empty line makes AtEnd true, so ReadItem asks for a line again instead of parsing the old
    // one twice.
    line_.clear();
    cursor_ = 0;
    return result;
  }
  line_.assign(raw_.View());
  cursor_ = 0;
  return 0;
}

int OrvamlDecoder::Open() {
  pending_ = 0;
  line_.clear();
  cursor_ = 0;
  if (!next_reader()) return -1;
  progress_Monitor().ShowStatus("Reading");
  if (!progress_Monitor().KeepGoing()) return -1;
  int result = NextLine();
  if (result != 0) return result;
  std::u16string_view header = u"#ORVAML 1.0";
  if (line_ != header) return -1;
  cursor_ = line_.size();
  return 0;
}

int OrvamlDecoder::ReadNumber() {
  bool negative = false;
  if (cursor_ < line_.size() && (line_[cursor_] == u'-' || line_[cursor_] == u'+')) {
    negative = line_[cursor_] == u'-';
    ++cursor_;
  }
  long long value = 0;
  while (cursor_ < line_.size() && line_[cursor_] >= u'0' && line_[cursor_] <= u'9') {
    // Further digits are skipped but not added, which keeps the sum far from overflow: fourteen
    // nines stop at 999999999999 and are then clamped to INT32_MAX. Without digits the result is
    // 0.
    if (value < 100000000000LL) value = value * 10 + (line_[cursor_] - u'0');
    ++cursor_;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return static_cast<int>(value);
}

int OrvamlDecoder::ReadContinued(size_t position, WString& text) {
  std::u16string collected = position < line_.size() ? line_.substr(position) : std::u16string();
  for (;;) {
    int result = NextLine();
    if (result != 0) {
      // The end shows at the next read, after this item is delivered.
      pending_ = result;
      break;
    }
    // This line belongs to the next item. NextLine has already set the cursor to its start, so it
    // is not lost.
    if (line_.empty() || line_[0] != u' ') break;
    // Only the first blank is removed; a second one is part of the text.
    collected.append(line_, 1, std::u16string::npos);
  }
  text.SetWide(collected);
  return 0;
}

int OrvamlDecoder::ReadAttachment(WString& path) {
  ExclusiveTempFile file("xbn", "");
  if (!file.ok()) return -1;
  // The data starts on the line after the item's letter. If that line has no leading blank, the
  // file stays empty and the line is read as the next item.
  int result = NextLine();
  AttachmentDecoder decoder(
      [&file](const unsigned char* data, size_t length) { return file.Write(data, length); });
  int failure = 0;
  if (result != 0) {
    pending_ = result;
  } else if (!line_.empty() && line_[0] == u' ') {
    failure = decoder.FirstLine(line_);
    for (;;) {
      result = NextLine();
      if (result != 0) {
        pending_ = result;
        break;
      }
      if (line_.size() < 2 || line_[0] != u' ') break;
      // After a failure the remaining lines are still consumed, so that parsing resumes at the
      // next item and not inside the data.
      if (failure == 0) failure = decoder.MoreLine(std::u16string_view(line_).substr(1));
    }
  }
  if (failure == 0) failure = decoder.Finish();
  int closed = file.Close();
  std::string name = file.Keep();
  if (pending_ == 0) cursor_ = 0;
  // Set before the failure test, so the caller learns the name of the file even when the answer is
  // -1.
  path.AssignBytes(name);
  if (failure != 0 || closed != 0) return -1;
  return 0;
}

int OrvamlDecoder::ReadItem(OrvamlItem& item) {
  item.Clear();
  for (;;) {
    // A loop, because empty lines between items are skipped.
    while (AtEnd()) {
      int result = NextLine();
      if (result != 0) return result;
    }
    const char16_t letter = line_[cursor_];
    if (letter == u'#') {
      cursor_ = line_.size();
      continue;
    }
    item.upper = (letter >= u'A' && letter <= u'Z') ? 1 : 0;
    switch (letter) {
      case u'a':
        item.kind = ORVAML_A;
        ++cursor_;
        return 0;
      case u'p':
        item.kind = ORVAML_P;
        ++cursor_;
        return 0;
      case u'n':
      case u'N':
        item.kind = ORVAML_N;
        ++cursor_;
        return 0;
      case u'/':
        item.kind = ORVAML_END;
        ++cursor_;
        return 0;
      case u'b':
      case u'B':
        item.kind = ORVAML_B;
        ++cursor_;
        item.number = ReadNumber();
        // "b12=3" gives number 12 and value 3; "b12" leaves the value at 0.
        if (cursor_ < line_.size() && line_[cursor_] == u'=') {
          ++cursor_;
          item.value = ReadNumber();
        }
        cursor_ = line_.size();
        return 0;
      case u'c':
      case u'C': {
        item.kind = ORVAML_C;
        ++cursor_;
        item.number = ReadNumber();
        if (item.number == kOrvamlAttachmentNumber) return ReadAttachment(item.text);
        // The search starts behind the number and takes the first '=', so "c5=a=b" yields the text
        // "a=b".
        size_t equals = line_.find(u'=', cursor_);
        // A 'c' without '=' holds no text; its continuation lines still
        // belong to it.
        return ReadContinued(equals == std::u16string::npos ? line_.size() : equals + 1, item.text);
      }
      case u't':
      case u'T':
        item.kind = ORVAML_T;
        // The text follows its letter directly and may share the line with short items: "npthello"
        // gives 'n', 'p' and then the text "hello".
        return ReadContinued(cursor_ + 1, item.text);
      case u'd':
      case u'D':
        item.kind = ORVAML_D;
        item.name.SetWide(std::u16string_view(line_).substr(cursor_ + 1));
        return ReadAttachment(item.text);
      default: {
        WString current = WString::FromWide(line_);
        msg_ReportF(MSG_ERROR, "Syntax error in ORVAML file: %s", current.ToEscaped());
        item.kind = ORVAML_END;
        item.upper = 0;
        // Skipping one character guarantees progress; the next call goes on with the rest of the
        // same line.
        ++cursor_;
        return 0;
      }
    }
  }
}
