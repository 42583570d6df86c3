// The nodes through which a document handle reads and writes its local file.
//
// `UncDocReader` ("UNCDOC_READER") delivers the entries of the file through
// a plain-file decoder; `UncDocWriter` ("UNCDOC_WRITER") writes entries
// through a plain-file encoder and, when closed successfully, lets the
// document's source store the written file back to its place. Both hold a
// counted reference to their file stream.
//
// Life: made by the document handle -> Open (makes the decoder/encoder
// afresh) -> entries -> Close (reports what was learnt to the host) ->
// possibly Open again. Destroying a node closes it first.
#pragma once

#include <memory>

#include "base/names/stream_node.h"
#include "base/names/text_file_nodes.h"
#include "base/names/unc_streams.h"

class FileReplacement;

// What the nodes tell the document that opened them. The default does
// nothing and commits successfully.
class DocNodeHost {
 public:
  virtual ~DocNodeHost() = default;
  // The encoding and the line ends a read found (5 is kept as 1).
  virtual void SetEncoding(int encoding) { (void)encoding; }
  virtual void SetLineEnds(int crlf) { (void)crlf; }
  // Stores the written local file to the document's place; 0 or -1.
  virtual int Commit() { return 0; }
};

class UncDocReader : public READER {
 public:
  // `file` may be empty (a document without a local file): Open then fails.
  UncDocReader(DocNodeHost* host, RefPtr<TextFileReader> file) : host_(host), file_(std::move(file)) {}
  ~UncDocReader() override { Close(); }
  std::string_view ClassName() const override { return "UNCDOC_READER"; }
  int Open() override;
  int Close() override;
  int ReadEntry(WString& entry) override;
  int ReadBlock(char* buffer, size_t size, size_t& count) override;
  int ReadLine8(std::string& line) override;
  long long entry_count() const { return entries_; }
  long long char_count() const { return chars_; }
  // The encoding the open found (ENC_UNKNOWN before it).
  int encoding() const { return decoder_ ? decoder_->encoding() : ENC_UNKNOWN; }

 private:
  DocNodeHost* host_;
  RefPtr<TextFileReader> file_;
  std::unique_ptr<UncReader> decoder_;
  long long entries_ = 0;
  long long chars_ = 0;
};

class UncDocWriter : public WRITER {
 public:
  UncDocWriter(DocNodeHost* host, RefPtr<TextFileWriter> file, int append, int backup, int kind,
               int encoding)
      : host_(host), file_(std::move(file)), append_(append), backup_(backup), kind_(kind),
        encoding_(encoding) {}
  ~UncDocWriter() override { Close(); }
  std::string_view ClassName() const override { return "UNCDOC_WRITER"; }
  int Open() override;
  // Not open: 0. Commits through the host only when everything was written.
  int Close() override;
  int WriteEntry(const WString& entry) override;
  int WriteBlock(const char* data, size_t length) override;
  int WriteLine8(std::string_view line) override;
  int kind() const { return kind_; }
  long long entry_count() const { return entries_; }

 private:
  DocNodeHost* host_;
  RefPtr<TextFileWriter> file_;
  int append_;
  int backup_;
  int kind_;
  int encoding_;
  std::unique_ptr<UncWriter> encoder_;
  long long entries_ = 0;
};

// A reader node over a local file (encoding 0 means 8-bit); an empty path
// gives a node without a file, whose open fails. The caller owns the node.
std::unique_ptr<UncDocReader> doc_NewFileReader(DocNodeHost* host, const WString& path, int encoding);
// The same for a path in the system's 8-bit form, taken byte for byte: the
// escape of a character outside Latin-1 may hold a zero byte, which a
// WString would end the path at.
std::unique_ptr<UncDocReader> doc_NewFileReader(DocNodeHost* host, std::string_view path, int encoding);
// The same for a file that is only ever a regular one (an attribute file, a
// make file): nothing else opens, so that a device linked under its name
// cannot be read without end.
std::unique_ptr<UncDocReader> doc_NewRegularFileReader(DocNodeHost* host, const WString& path, int encoding);
std::unique_ptr<UncDocReader> doc_NewRegularFileReader(DocNodeHost* host, std::string_view path, int encoding);
// A writer node over a local file, writing lines with CR LF when `crlf`.
std::unique_ptr<UncDocWriter> doc_NewFileWriter(DocNodeHost* host, const WString& path, int crlf, int append,
                                                int backup, int kind, int encoding);
std::unique_ptr<UncDocWriter> doc_NewFileWriter(DocNodeHost* host, std::string_view path, int crlf, int append,
                                                int backup, int kind, int encoding);

// A writer node over the file a FileReplacement has open (its temporary
// file, or the target written in place), through a descriptor of its own
// on that file: a target that is the file standard output writes is
// written where the shell's descriptor stands, never opened again by its
// name (which would write it from its start). The node is closed before
// the replacement's Commit. None when no descriptor can be had (reported).
std::unique_ptr<UncDocWriter> doc_NewReplacementWriter(FileReplacement& replacement, int crlf, int kind,
                                                       int encoding);

// A writer node over a new temporary file, created exclusively (mode 0600,
// never through a planted link) and written through the descriptor of its
// creation; `path` receives its name. None when it cannot be created
// (reported). The caller deletes the file.
std::unique_ptr<UncDocWriter> doc_NewTempWriter(std::string_view base, std::string_view extension, int crlf,
                                                int kind, int encoding, std::string& path);
