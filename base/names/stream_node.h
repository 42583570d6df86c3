// The bases of the document layer's streams.
//
// Documents are read and written through stacks of stream nodes: a format
// decoder sits on a reader of plain entries, which sits on a file stream;
// writers stack the same way. `READER` and `WRITER` are the node bases
// (each derived class names its type tag, such as "UNC_READER");
// `InStream`/`OutStream` are the reference-counted file streams below them.
//
// Results everywhere: 0 (or a positive value) for success, -1 for an error,
// -2 for the end of the data (readers) or for nothing to do.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class WString;

// Intrusive reference count, 1 after construction; `Release` deletes the
// object when the count reaches 0.
class RefCounted {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;
  int AddRef() { return ++count_; }
  int Release() {
    int count = --count_;
    if (count == 0) delete this;
    return count;
  }
  int count() const { return count_; }

 protected:
  virtual ~RefCounted() = default;

 private:
  int count_ = 1;
};

// Holds one reference of a counted object; taking over a fresh object adopts
// its first reference.
template <typename T>
class RefPtr {
 public:
  RefPtr() = default;
  static RefPtr Adopt(T* object) {
    RefPtr p;
    p.object_ = object;
    return p;
  }
  static RefPtr Share(T* object) {
    if (object) object->AddRef();
    return Adopt(object);
  }
  RefPtr(const RefPtr& other) : object_(other.object_) {
    if (object_) object_->AddRef();
  }
  RefPtr(RefPtr&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  RefPtr& operator=(RefPtr other) {
    std::swap(object_, other.object_);
    return *this;
  }
  ~RefPtr() {
    if (object_) object_->Release();
  }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

class InStream : public RefCounted {
 public:
  virtual int Open() { return 0; }
  virtual int Close() { return 0; }
  virtual int DetectEncoding() { return 0; }
  virtual int ReadLine(std::string& line) {
    (void)line;
    return -2;
  }
  virtual int ReadWideLine(WString& line) {
    (void)line;
    return -2;
  }
  virtual int ReadBlock(char* buffer, size_t size, size_t& count) {
    (void)buffer;
    (void)size;
    count = 0;
    return -2;
  }
};

class OutStream : public RefCounted {
 public:
  virtual int Open(int append, int backup) {
    (void)append;
    (void)backup;
    return 0;
  }
  virtual int Close() { return 0; }
  virtual int WriteLine(std::string_view line) {
    (void)line;
    return -1;
  }
  virtual int WriteWideLine(const WString& line) {
    (void)line;
    return -1;
  }
  virtual int WriteBlock(const char* data, size_t length) {
    (void)data;
    (void)length;
    return -1;
  }
};

// What a reader and a writer node share: the next node (the one it reads from
// or writes to; not owned) and the type tag.
class StreamNode {
 public:
  explicit StreamNode(StreamNode* next) : next_(next) {}
  virtual ~StreamNode() = default;
  StreamNode(const StreamNode&) = delete;
  StreamNode& operator=(const StreamNode&) = delete;

  virtual std::string_view ClassName() const = 0;
  virtual int Open() { return 0; }
  virtual int Close() { return 0; }
  // One item: a reader reads it, a writer writes it.
  virtual int Transfer(WString& item) = 0;

  StreamNode* next() const { return next_; }
  void set_next(StreamNode* next) { next_ = next; }

 private:
  StreamNode* next_;
};

class READER : public StreamNode {
 public:
  explicit READER(StreamNode* next = nullptr) : StreamNode(next) {}
  std::string_view ClassName() const override { return "READER"; }
  virtual int ReadEntry(WString& entry) {
    (void)entry;
    return -2;
  }
  virtual int ReadBlock(char* buffer, size_t size, size_t& count) {
    (void)buffer;
    (void)size;
    count = 0;
    return -2;
  }
  // The next entry as 8-bit text: characters below U+0100 as their byte,
  // the euro sign as 0x80, others in the escaped form. A node over an 8-bit
  // file delivers the file's bytes unchanged, so the line formats read every
  // byte back as it was written.
  virtual int ReadLine8(std::string& line);
  int Transfer(WString& item) override { return ReadEntry(item); }
  READER* next_reader() const { return static_cast<READER*>(next()); }
};

class WRITER : public StreamNode {
 public:
  explicit WRITER(StreamNode* next = nullptr) : StreamNode(next) {}
  std::string_view ClassName() const override { return "WRITER"; }
  virtual int WriteEntry(const WString& entry) {
    (void)entry;
    return -1;
  }
  virtual int WriteBlock(const char* data, size_t length) {
    (void)data;
    (void)length;
    return -1;
  }
  // One entry of 8-bit text (each byte one character); a node over an 8-bit
  // file writes the bytes unchanged.
  virtual int WriteLine8(std::string_view line);
  int Transfer(WString& item) override { return WriteEntry(item); }
  WRITER* next_writer() const { return static_cast<WRITER*>(next()); }
};
