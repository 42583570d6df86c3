/*
 * Keeps named pieces of text in backing files, owned by a store that finds, reuses and times them.
 * A producer gets an opened entity from the store and writes items through its text writer; an
 * encoder passes them on to a file writer. Closing ends the text, and readers can then be opened
 * on the same file. The encoder's presence marks an entity as open, and the store checks it before
 * reusing one.
 */
#include "base/doc/entity.h"

#include "base/doc/doc_kinds.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/file_tests.h"

Entity::Entity(EntityStore* store, const WString& name, const WString& system_name, const WString& file_name,
               int kind)
    : store_(store), name_(name), system_name_(system_name), kind_(kind) {
  if (file_name.Length() > 0) {
    backing_.SetPath(file_name);
  } else {
    owns_temp_ = backing_.Create("ent", "tmp") == 0;
  }
}

// Closing here writes the end item while the encoder and writer still exist. A virtual call in a
// destructor runs this class's Close, not an override.
Entity::~Entity() { Close(); }

int Entity::OpenForWriting() {
  Close();
  // Entity texts are 16-bit; UTF-8 keeps every character of them.
  std::unique_ptr<UncDocWriter> writer;
  if (owns_temp_) {
    // A text of its own goes into a fresh temporary file written through the
    // descriptor that created it, so that nothing planted under the old name
    // can redirect the write; the old file goes.
    std::string path;
    writer = doc_NewTempWriter("ent", "tmp", 1, DOC_UNKNOWN, ENC_UTF8, path);
    if (!writer) return -1;
    // The old file is touched only once the new writer exists, so a failed creation leaves the
    // entity with its former backing.
    std::string old_path = backing_.Path8();
    if (rafcc_Exists(old_path)) rafcc_DeleteFile(old_path, 0);
    WString wide;
    wide.AssignBytes(path);
    backing_.SetPath(wide);
  } else {
    writer = doc_NewFileWriter(nullptr, backing_.path(), 1, 0, 0, DOC_UNKNOWN, ENC_UTF8);
  }
  int result = writer->Open();
  if (result != 0) return result;
  auto encoder = std::make_unique<OrvamlEncoder>(writer.get());
  result = encoder->Open();
  if (result != 0) {
    writer->Close();
    return result;
  }
  // Both become members only after both have opened, so a failure above leaves the entity closed.
  // Moving the unique_ptr does not change the writer address the encoder was given.
  writer_ = std::move(writer);
  encoder_ = std::move(encoder);
  OrvamlTextWriter* text = encoder_->TextWriter();
  text->Start();
  text->PutN(0);
  return 0;
}

int Entity::Close() {
  if (!encoder_) return 0;
  OrvamlTextWriter* text = encoder_->TextWriter();
  text->PutEnd(1);
  text->Finish();
  // The encoder closes first because it writes into the writer. The writer is closed even when
  // that fails, and the encoder's failure is the one answered.
  int result = encoder_->Close();
  encoder_.reset();
  int closed = writer_ ? writer_->Close() : 0;
  writer_.reset();
  return result != 0 ? result : closed;
}

OrvamlTextWriter* Entity::TextWriter() { return encoder_ ? encoder_->TextWriter() : nullptr; }

std::unique_ptr<READER> Entity::OpenReader() {
  if (backing_.path().Length() == 0) return nullptr;
  return doc_NewFileReader(nullptr, backing_.path(), ENC_UTF8);
}

std::int64_t Entity::ModTime() {
  std::string path = backing_.Path8();
  if (!rafcc_Exists(path)) {
    auto writer = doc_NewFileWriter(nullptr, backing_.path(), 1, 0, 0, DOC_UNKNOWN, ENC_UTF8);
    if (writer->Open() == 0) writer->Close();
  }
  int error = 0;
  return rafcc_FileTime(path, error);
}

void EntityStore::CopyAllTo(std::vector<Entity*>& list) const {
  for (const auto& entity : entities_) list.push_back(entity.get());
}

// The search goes by system name alone: a reused entity keeps its own name and kind, and those
// arguments count only for a new one.
Entity* EntityStore::FindOrAdd(const WString& name, const WString& system_name, int kind) {
  Entity* found = nullptr;
  for (const auto& entity : entities_) {
    if (!entity->IsOpen() && entity->HasSystemName(system_name)) {
      found = entity.get();
      break;
    }
  }
  if (!found) {
    entities_.push_back(std::make_unique<Entity>(this, name, system_name, WString(), kind));
    found = entities_.back().get();
  }
  found->OpenForWriting();
  return found;
}

Entity* EntityStore::FirstWithKind() const {
  for (const auto& entity : entities_)
    if (entity->Kind() != 0) return entity.get();
  return nullptr;
}

// ModTime may create a missing backing file on the way. With time_ at 100 and kind 0 files at 90
// and 120, the answer is 120.
std::int64_t EntityStore::LatestTime() {
  for (const auto& entity : entities_) {
    if (entity->Kind() != 0) continue;
    std::int64_t time = entity->ModTime();
    if (time > time_) time_ = time;
  }
  return time_;
}

int EntityStore::CountKindZero() const {
  int count = 0;
  for (const auto& entity : entities_)
    if (entity->Kind() == 0) ++count;
  return count;
}

std::int64_t EntityStore::Add(const WString& name, const WString& file_name, int kind) {
  entities_.push_back(std::make_unique<Entity>(this, name, WString(), file_name, kind));
  return entities_.back()->ModTime();
}

int EntityStore::FindFile(const WString& name, WString& file_name) const {
  for (const auto& entity : entities_) {
    if (entity->GetName().CompareNoCase(name) == 0) {
      file_name.Assign(entity->GetFileName());
      return 1;
    }
  }
  file_name.Clear();
  return 0;
}

std::unique_ptr<OrvamlBuffer> EntityStore::NewBuffer() {
  auto buffer = std::make_unique<OrvamlBuffer>();
  buffer->SetInMemory(1);
  buffer->OpenWriter(".tmp");
  return buffer;
}

OrvamlTextWriter* EntityStore::BufferWriter(OrvamlBuffer* buffer) const {
  return buffer ? buffer->TextWriter() : nullptr;
}

// The buffer is taken by value, so it is gone on return even without a sink; the bridge only
// borrows it and is destroyed first.
void EntityStore::ReplayBuffer(std::unique_ptr<OrvamlBuffer> buffer, OrvamlSink* sink) {
  if (!buffer) return;
  buffer->CloseWriter();
  if (sink) {
    OrvamlBufferBridge bridge(buffer.get());
    orvaml_Replay(&bridge, *sink);
  }
}
