// ORVAML items: what producers write (`OrvamlSink`) and what the decoder
// delivers (`OrvamlItem`).
//
// An ORVAML document is a sequence of items, each introduced by one letter;
// upper-case letters carry a flag. Item 'c' with number 85 and item 'd' carry
// an embedded file (an attachment) instead of text.
#pragma once

#include "base/text/wstring.h"

// Item kinds as the decoder delivers them.
enum : int {
  ORVAML_A = 0,     // 'a'
  ORVAML_B = 1,     // 'b', 'B': number, optional value
  ORVAML_C = 2,     // 'c', 'C': number, text (number 85: attachment file)
  ORVAML_P = 3,     // 'p'
  ORVAML_N = 4,     // 'n', 'N'
  ORVAML_T = 5,     // 't', 'T': text
  ORVAML_END = 6,   // '/'
  ORVAML_D = 7,     // 'd', 'D': name and attachment file
};

// The 'c' number whose text names an embedded file.
inline constexpr int kOrvamlAttachmentNumber = 85;

struct OrvamlItem {
  int kind = ORVAML_N;
  WString text;  // the text, or the path of an attachment's temporary file
  int upper = 0;
  int number = 0;
  int value = 0;
  WString name;

  void Clear() { *this = OrvamlItem(); }
};

// Producers of ORVAML items. The base does nothing in every operation.
class OrvamlSink {
 public:
  virtual ~OrvamlSink() = default;
  virtual void Start() {}
  virtual void Finish() {}
  virtual void PutN(int flag) { (void)flag; }
  virtual void PutB(int flag, int number, int value) {
    (void)flag;
    (void)number;
    (void)value;
  }
  // Number 85: the text names a file whose bytes are embedded.
  virtual void PutC(int flag, int number, const WString& text) {
    (void)flag;
    (void)number;
    (void)text;
  }
  virtual void PutA() {}
  virtual void PutP() {}
  virtual void PutT(int flag, const WString& text) {
    (void)flag;
    (void)text;
  }
  virtual void PutEnd(int count) { (void)count; }
  // The file's bytes are embedded after the name.
  virtual void PutD(int flag, const WString& name, const WString& file) {
    (void)flag;
    (void)name;
    (void)file;
  }
};
