/*
 * Stores encoded lines in a vector or a temporary file and reads them back through a second chain.
 * The writer chain puts an encoder above the storage node, and callers write through the encoder's
 * text writer. Both chains follow the same in-memory flag, so it must be settled before OpenWriter
 * and left alone until reading is done. Separately, orvaml_Replay puts a decoder above a line
 * reader and turns its items back into sink calls.
 */
#include "base/doc/orvaml_buffer.h"

#include "base/doc/doc_kinds.h"
#include "base/doc/orvaml_reader.h"
#include "base/names/uncdoc_nodes.h"
#include "base/sys/files/temp_names.h"

int JBuffReader::Open() {
  if (!buffer_) return -1;
  // Rewinds, so the same lines can be read again after reopening.
  buffer_->read = 0;
  return 0;
}

int JBuffReader::ReadEntry(WString& entry) {
  if (!buffer_ || buffer_->read >= buffer_->lines.size()) return -2;
  entry.Assign(buffer_->lines[buffer_->read++]);
  return 0;
}

int JBuffWriter::Open() {
  if (!buffer_) return -1;
  buffer_->lines.clear();
  buffer_->read = 0;
  return 0;
}

int JBuffWriter::WriteEntry(const WString& entry) {
  if (!buffer_) return -1;
  buffer_->lines.push_back(entry);
  return 0;
}

OrvamlBuffer::~OrvamlBuffer() {
  // The chains hold nodes on the temporary document: they go first.
  if (writer_chain_) writer_chain_->CloseAll();
  if (reader_chain_) reader_chain_->CloseAll();
  writer_chain_.reset();
  reader_chain_.reset();
  temp_document_.reset();
}

OrvamlTextWriter* OrvamlBuffer::OpenWriter(std::string_view temp_base) {
  // The chain is kept after CloseWriter and after a failed OpenAll, so a buffer gets one attempt
  // past this point and later calls answer null.
  if (writer_chain_) return nullptr;
  if (temp_base.empty()) in_memory_ = true;
  auto chain = std::make_unique<StreamChain>();
  if (in_memory_) {
    chain->Push(std::make_unique<JBuffWriter>(&jbuff_));
  } else {
    std::string path;
    auto writer = doc_NewTempWriter(temp_base, "", 1, DOC_UNKNOWN, ENC_UTF8, path);
    if (!writer) return nullptr;
    WString wide;
    wide.AssignBytes(path);
    temp_document_ = std::make_unique<TempFile>(wide);
    chain->Push(std::move(writer));
  }
  auto encoder = std::make_unique<OrvamlEncoder>();
  // Taken before the chain receives ownership; the pointer is valid only as long as the chain
  // keeps the node.
  OrvamlEncoder* encoder_node = encoder.get();
  chain->Push(std::move(encoder));
  writer_chain_ = std::move(chain);
  if (writer_chain_->OpenAll() != 0) return nullptr;
  // Set only after the chain has opened, so TextWriter() stays null after a failed open.
  encoder_ = encoder_node;
  return encoder_->TextWriter();
}

int OrvamlBuffer::CloseWriter() { return writer_chain_ ? writer_chain_->CloseAll() : 0; }

int OrvamlBuffer::OpenReader() {
  if (!reader_chain_) {
    reader_chain_ = std::make_unique<StreamChain>();
    if (in_memory_) {
      reader_chain_->Push(std::make_unique<JBuffReader>(&jbuff_));
    } else if (temp_document_) {
      reader_chain_->Push(doc_NewFileReader(nullptr, temp_document_->path(), ENC_UTF8));
    } else {
      return -1;
    }
  }
  return reader_chain_->OpenAll();
}

int OrvamlBuffer::ReadEntry(WString& line) { return reader_chain_ ? reader_chain_->Transfer(line) : -1; }

int OrvamlBuffer::CloseReader() { return reader_chain_ ? reader_chain_->CloseAll() : 0; }

int orvaml_Replay(READER* lines, OrvamlSink& sink) {
  StreamChain chain;
  chain.PushBorrowed(lines);
  auto decoder = std::make_unique<OrvamlDecoder>();
  OrvamlDecoder* reader = decoder.get();
  chain.Push(std::move(decoder));
  int result = chain.OpenAll();
  if (result != 0) return result;
  OrvamlItem item;
  while ((result = reader->ReadItem(item)) == 0) {
    switch (item.kind) {
      case ORVAML_A: sink.PutA(); break;
      case ORVAML_B: sink.PutB(0, item.number, item.value); break;
      case ORVAML_C: sink.PutC(0, item.number, item.text); break;
      case ORVAML_P: sink.PutP(); break;
      case ORVAML_N: sink.PutN(0); break;
      case ORVAML_T: sink.PutT(0, item.text); break;
      // The decoder delivers one item per '/', so a run written by PutEnd(3) comes back as three
      // calls.
      case ORVAML_END: sink.PutEnd(1); break;
      default: break;
    }
  }
  chain.CloseAll();
  return result;
}
