// KVObject: the base of every object-model object, and its script binding.
//
// An object-model object is always made by a binding (ScriptBinding), which
// owns it and is its owner: the binding carries the application's
// MessageSink, through which the object sends its traces. A binding's
// object lives exactly as long as the binding.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "script/values/object_list.h"

class MessageSink;
class ScriptBinding;

class KVObject {
 public:
  explicit KVObject(ScriptBinding* owner) : owner_(owner) {}
  virtual ~KVObject() = default;
  KVObject(const KVObject&) = delete;
  KVObject& operator=(const KVObject&) = delete;

  // The short name: a document's or product's name, a string item's text;
  // empty for the other classes.
  virtual std::string GetName() const { return {}; }
  // The identity text ("(%s;%s)%s;%s" for a document); empty by default.
  virtual std::string GetIdentity() const { return {}; }

  // Hands the text to the owner's sink (delivered only while the script's
  // internal log is enabled); nothing without an owner or sink.
  void Trace(std::string_view text) const;
  // The owner's sink, or null; objects made by this one report through it.
  MessageSink* GetMessageSink() const;
  ScriptBinding* Owner() const { return owner_; }

 private:
  ScriptBinding* owner_;
};

class ScriptBinding : public ObjectBinding {
 public:
  explicit ScriptBinding(MessageSink* owner = nullptr) : owner_(owner) {}
  // Name and identity of the bound object; empty when nothing is bound.
  std::string GetName() const override { return object_ ? object_->GetName() : std::string(); }
  std::string GetIdentity() const { return object_ ? object_->GetIdentity() : std::string(); }
  MessageSink* OwnerSink() const { return owner_; }
  void SetOwnerSink(MessageSink* sink) { owner_ = sink; }
  KVObject* Object() const { return object_.get(); }

 protected:
  void Bind(std::unique_ptr<KVObject> object) { object_ = std::move(object); }

  // The failure-flag protocol of every forwarder that can fail: the flag is
  // set first; with an object of the class bound, the operation runs on it
  // (and clears the flag when it succeeds); without one, the result kind's
  // default (the empty text, null, 0) or the given fallback comes back and
  // the flag stays set, so the script call fails.
  template <class Object, class Operation, class Result = std::invoke_result_t<Operation, Object&>>
  Result Forward(int& failed, Operation&& operation, Result fallback = Result()) const
    requires(!std::is_void_v<Result>)
  {
    failed = 1;
    auto* object = dynamic_cast<Object*>(object_.get());
    if (object == nullptr) return fallback;
    return operation(*object);
  }
  template <class Object, class Operation>
  void Forward(int& failed, Operation&& operation) const
    requires std::is_void_v<std::invoke_result_t<Operation, Object&>>
  {
    failed = 1;
    if (auto* object = dynamic_cast<Object*>(object_.get()); object != nullptr) operation(*object);
  }

 private:
  std::unique_ptr<KVObject> object_;
  MessageSink* owner_;
};

// One text: the element of text lists handed to and from the object model.
class StringItem final : public KVObject {
 public:
  StringItem(std::string_view text, ScriptBinding* owner) : KVObject(owner), text_(text) {}
  std::string GetName() const override { return text_; }

 private:
  std::string text_;
};

class StringItemBinding final : public ScriptBinding {
 public:
  explicit StringItemBinding(std::string_view text) { Bind(std::make_unique<StringItem>(text, this)); }
};
