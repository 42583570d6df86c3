/*
 * Passes an object's trace text to its owner's sink, dropping it when either is missing.
 */
#include "objects/model/kv_object.h"

#include "script/running/message_routing.h"

void KVObject::Trace(std::string_view text) const {
  MessageSink* sink = GetMessageSink();
  if (sink != nullptr) sink->Trace(text);
}

MessageSink* KVObject::GetMessageSink() const { return owner_ != nullptr ? owner_->OwnerSink() : nullptr; }
