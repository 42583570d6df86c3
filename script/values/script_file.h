// ScriptFile: the native behind a File value, a file or a document by any
// name the document layer understands (a plain or logical file name, a
// managed identity "(product;version)document;id", a URL).
//
// Life: constructed with the name, nothing opened -> opened lazily by the
// first native that needs the document (doc_Open, once; an empty name is
// never opened) -> a line stream on the document's local file is open only
// for the time of one Write, Append, Read or IsOrvaR6File -> destroyed with
// the handle. The first native decides whether the document layer's
// messages of that open are shown: the part queries, Exists, Remove and
// IsValid open quietly, the line operations and the rest loudly.
//
// A name the document layer cannot open leaves the object without a
// document for good; a stream that fails to open, read or write sets the
// sticky failure, after which the line operations and the stream tests
// fail while the part queries and GetFilespec still answer.
//
// The name is the script's own: one that ends in a dot or a blank names
// exactly the file so spelled (read, copied from and removed as itself,
// or missing), never the one without; Write, Append and CopyToMe refuse
// to write under such a name, which the system never makes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/doc/doc_handle.h"
#include "base/doc/typed_names.h"
#include "base/names/text_file_stream.h"
#include "script/values/value_holder.h"

class ScriptFile : public ScriptObject {
 public:
  explicit ScriptFile(std::string_view name);
  ~ScriptFile() override;

  const std::string& Name() const { return name_; }

  // 0 or -1. Write replaces the file; Append adds to an existing one and
  // creates a missing one.
  int Write(const std::vector<std::string>& lines);
  int Append(const std::vector<std::string>& lines);
  // 0 with every line, or -1 with an empty list.
  int Read(std::vector<std::string>& out);
  int Exists();
  // Deletes the local file; a managed document is left alone (0).
  int Remove();
  // The document's local path; "" when it cannot be opened.
  std::string GetFilespec();
  int IsValid();
  // The name is a managed identity; nothing is opened.
  int IsKVFile() const;
  // The first line starts with the signature bytes 05 18 03 0F.
  int IsOrvaR6File();
  std::string GetName();
  std::string GetType();
  std::string GetDirectory();
  std::string GetDevice();
  // No part of a name answers to it: always "".
  std::string GetRoot();
  std::string GetProduct();
  std::string GetVersion();
  std::string GetFileVersion();
  // The document kind's name, or "UNKNOWN".
  std::string GetFormat();
  // Name and extension.
  std::string GetFileName();
  // Copies the other file's local file onto this one's; 0 or -1.
  int CopyToMe(ScriptFile& other);
  // Seconds since 1970; failed 0, or -1 when the file cannot be examined.
  std::int64_t GetMTime(int& failed);

 private:
  void Open(bool quiet);
  // The handle when the document opened and no stream failed.
  DocHandle* Usable();
  int OpenStream(bool read, bool append);
  int WriteLines(const std::vector<std::string>& lines, bool append);
  int ReadLines(std::vector<std::string>& out);
  std::string Part(int flags);
  // Refuses writing under the name as given when it ends in a dot or a
  // blank (reported); false for any other. A name that reaches a file
  // only in another case has that file's old text kept before the first
  // write of this object (its failure refuses too): later writes add to
  // what this object wrote, and the backup stays the user's text.
  bool RefusesWriting();

  std::unique_ptr<DocTypedName> typed_;
  std::unique_ptr<DocHandle> handle_;
  TextFileStream stream_;
  std::string name_;
  bool tried_ = false;
  bool kept_other_case_ = false;
  int failed_ = 0;
};
