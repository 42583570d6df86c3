// Temporary files and the collector that deletes them together.
//
// A `TempFile` names a file that lives as long as the object: destroying it
// deletes the file (when it exists). `TempFile::Create` takes a new name by
// creating an empty file exclusively (mode 0600, never through a symbolic
// link planted under the name; a taken name moves on to the next number).
//
// A `FileCollector` owns temporary files whose life is not tied to one
// object; one collector is installed process-wide (by the database session)
// and deletes its files when it goes. `ExclusiveTempFile` creates and fills a
// temporary file through the descriptor of its exclusive creation and hands
// it to the installed collector when kept.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/names/text_file_stream.h"
#include "base/sys/files/file_io.h"
#include "base/text/wstring.h"

class TempFile {
 public:
  TempFile() = default;
  explicit TempFile(const WString& name) { SetPath(name); }
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Creates a new empty file in the temporary directory; 0, or -1 (reported).
  int Create(std::string_view prefix, std::string_view extension);
  void SetPath(const WString& name);
  const WString& path() const { return path_; }
  std::string Path8() const { return path_.ToEscaped(); }
  TextFileStream& stream() { return stream_; }

 private:
  WString path_;
  TextFileStream stream_;
};

class FileCollector {
 public:
  FileCollector() = default;
  ~FileCollector() { DeleteAll(); }
  FileCollector(const FileCollector&) = delete;
  FileCollector& operator=(const FileCollector&) = delete;

  void Add(const WString& name);
  // Deletes every collected file, in the order they were added.
  void DeleteAll();
  size_t size() const { return files_.size(); }

 private:
  std::vector<std::unique_ptr<TempFile>> files_;
};

// Installs the process-wide collector (null removes it); answers the
// previous one. The caller keeps ownership.
FileCollector* filecollector_Install(FileCollector* collector);
// Hands a file to the installed collector; without one, warns at level 4
// "Warning: No filecollector installed" and the file stays.
void filecollector_Add(const WString& name);
void filecollector_Add(std::string_view name);

class FileCollectorScope {
 public:
  explicit FileCollectorScope(FileCollector* collector) : previous_(filecollector_Install(collector)) {}
  ~FileCollectorScope() { filecollector_Install(previous_); }
  FileCollectorScope(const FileCollectorScope&) = delete;
  FileCollectorScope& operator=(const FileCollectorScope&) = delete;

 private:
  FileCollector* previous_;
};

// A new temporary file open for writing.
// Life: created (ok()) -> Write... -> Close -> Keep (the name goes to the
// installed collector and to the caller). A file not kept is deleted when the
// object goes, so a failed fill leaves nothing behind.
class ExclusiveTempFile {
 public:
  ExclusiveTempFile(std::string_view base, std::string_view extension);
  ~ExclusiveTempFile();
  ExclusiveTempFile(const ExclusiveTempFile&) = delete;
  ExclusiveTempFile& operator=(const ExclusiveTempFile&) = delete;

  bool ok() const { return static_cast<bool>(file_); }
  // 0, or -1 when the bytes could not all be written.
  int Write(const void* data, size_t length);
  // 0, or -1 (reported) when closing failed.
  int Close();
  std::string Keep();
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  SysFile file_;
  bool kept_ = false;
};
