// Entities of a document: named pieces of text, each kept in its own
// temporary ORVAML document, that document converters produce and read.
//
// Life of an entity: made (backed by a named file or a new "ent" temporary
// file) -> OpenForWriting (header and an 'n' item written) -> items through
// TextWriter -> Close (an end item, the pending line) -> OpenReader any
// number of times. Deleting the entity deletes its backing file. A store
// reuses only closed entities, so two producers never share one text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/doc/orvaml_buffer.h"
#include "base/doc/orvaml_writer.h"
#include "base/names/temp_file.h"
#include "base/names/uncdoc_nodes.h"

class EntityStore;

class Entity {
 public:
  // An empty file name backs the entity with a new temporary file.
  Entity(EntityStore* store, const WString& name, const WString& system_name, const WString& file_name, int kind);
  virtual ~Entity();
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  virtual const WString& GetName() const { return name_; }
  virtual const WString& GetSystemName() const { return system_name_; }
  virtual const WString& GetFileName() const { return backing_.path(); }
  virtual int Kind() const { return kind_; }
  virtual int HasSystemName(const WString& text) const { return system_name_.Compare(text) == 0 ? 1 : 0; }
  // Closes first; 0, or the failure of opening the nodes.
  virtual int OpenForWriting();
  virtual int Close();
  // None while the entity is not open.
  virtual OrvamlTextWriter* TextWriter();
  virtual int IsOpen() const { return encoder_ ? 1 : 0; }
  // A new reader node on the backing document; the caller owns it.
  virtual std::unique_ptr<READER> OpenReader();
  // Creates an empty backing file when there is none; seconds since 1970.
  virtual std::int64_t ModTime();

  EntityStore* store() const { return store_; }

 private:
  EntityStore* store_;
  WString name_;
  WString system_name_;
  TempFile backing_;
  std::unique_ptr<UncDocWriter> writer_;
  std::unique_ptr<OrvamlEncoder> encoder_;
  int kind_;
  bool owns_temp_ = false;
};

class EntityStore {
 public:
  EntityStore() = default;
  virtual ~EntityStore() = default;
  EntityStore(const EntityStore&) = delete;
  EntityStore& operator=(const EntityStore&) = delete;

  // Appends every entity (not owned by the list).
  virtual void CopyAllTo(std::vector<Entity*>& list) const;
  // A closed entity of that system name, or a new one; opened for writing.
  virtual Entity* FindOrAdd(const WString& name, const WString& system_name, int kind);
  virtual Entity* FirstWithKind() const;
  virtual void SetTime(std::int64_t time) { time_ = time; }
  // Raises the time word to the latest modification time of the entities
  // of kind 0; it never goes down.
  virtual std::int64_t LatestTime();
  virtual int CountKindZero() const;
  // A new entity backed by the file; answers its modification time.
  virtual std::int64_t Add(const WString& name, const WString& file_name, int kind);
  // 1 with the backing file of the first entity of that name (ignoring case).
  virtual int FindFile(const WString& name, WString& file_name) const;
  // A new buffer in memory, its writer open.
  virtual std::unique_ptr<OrvamlBuffer> NewBuffer();
  virtual OrvamlTextWriter* BufferWriter(OrvamlBuffer* buffer) const;
  // Closes the buffer's writer, reads it back into the sink when one is
  // given, and deletes the buffer.
  virtual void ReplayBuffer(std::unique_ptr<OrvamlBuffer> buffer, OrvamlSink* sink);

  // Names of other documents, for converters that write links between
  // them. Each leaves out "" when the document cannot be opened.
  // The local path of a document named relative to a base name.
  virtual void LocalPath(std::string_view name, std::string_view base, std::string& out) const;
  // The name resolved against the base name as a path.
  virtual void RelativeName(std::string_view name, std::string_view base, std::string& out) const;
  // The base name and extension of a name.
  virtual void FileName(std::string_view name, std::string& out) const;
  // The local path when the document exists.
  virtual void ExistingPath(std::string_view name, std::string_view base, std::string& out) const;
  // The canonical name (URL) of the document.
  virtual void CanonicalName(std::string_view name, std::string_view base, std::string& out) const;

  size_t size() const { return entities_.size(); }
  std::int64_t time() const { return time_; }

 private:
  std::vector<std::unique_ptr<Entity>> entities_;
  std::int64_t time_ = 0;
};
