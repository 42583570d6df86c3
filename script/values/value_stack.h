// The value stack: where expressions, calls and members leave their values.
//
// The frame rule. Every call that takes arguments from the stack or may leave
// a value on it (a member call, a built-in, a script function, the evaluation
// of one argument, a handler called back from the host) runs inside a
// ValueStackFrame. The frame records its base: the height below the callee's
// arguments. Close(status) then makes the stack exactly what the status
// promises to the caller:
//   status 2: one new value above the base, the callee's result;
//   status 0, 1, 3: nothing above the base.
// A callee that broke the protocol (no result for 2, more than one new
// value, arguments it did not pop) fails with 0 and leaves nothing above the
// base; a frame left without Close (an early return) also cuts back to the
// base. So a fault in one callee never shifts the values of its callers.
//
// Typed pops check that a value is there and that it is of the expected
// type. They answer 1 on success and 0 on failure, never crash; a value of
// the wrong type is popped and destroyed, so the frame stays consistent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/values/object_list.h"
#include "script/values/value_holder.h"

class ValueStack {
 public:
  ValueStack() = default;
  ValueStack(const ValueStack&) = delete;
  ValueStack& operator=(const ValueStack&) = delete;

  void Push(std::unique_ptr<ValueHolder> holder) {
    if (holder != nullptr) holders_.push_back(std::move(holder));
  }
  // The top holder, taken off; null when the stack is empty.
  std::unique_ptr<ValueHolder> Pop() {
    if (holders_.empty()) return nullptr;
    std::unique_ptr<ValueHolder> top = std::move(holders_.back());
    holders_.pop_back();
    return top;
  }
  ValueHolder* Top() const { return holders_.empty() ? nullptr : holders_.back().get(); }
  // The holder at a height below Height() (0: the bottom one).
  ValueHolder* At(std::size_t index) const { return holders_[index].get(); }
  std::size_t Height() const { return holders_.size(); }
  // Destroys the holders above the given height, newest first, so holders
  // die in the reverse order of their making. Inline with the pushes and
  // pops: every call and expression passes here.
  void CutTo(std::size_t height) {
    while (holders_.size() > height) holders_.pop_back();
  }
  // Empties the stack (destroying what it holds); 0.
  int Reset();

 private:
  std::vector<std::unique_ptr<ValueHolder>> holders_;
};

class ValueStackFrame {
 public:
  // arg_count: how many values the callee takes from the stack.
  ValueStackFrame(ValueStack& stack, int arg_count) : stack_(stack) {
    std::size_t args = arg_count > 0 ? static_cast<std::size_t>(arg_count) : 0;
    present_ = stack.Height() >= args;
    // Without all its arguments the callee must fail, and it takes nothing:
    // the values there belong to the caller, whose own frame cleans up.
    base_ = present_ ? stack.Height() - args : stack.Height();
  }
  ~ValueStackFrame() {
    if (!closed_) stack_.CutTo(base_);
  }
  ValueStackFrame(const ValueStackFrame&) = delete;
  ValueStackFrame& operator=(const ValueStackFrame&) = delete;

  // False when fewer values than the callee's arguments were on the stack.
  bool ArgumentsPresent() const { return present_; }
  std::size_t Base() const { return base_; }
  // Puts the stack in the shape the status promises; answers the status, or
  // 0 when the callee broke the protocol.
  int Close(int status) {
    closed_ = true;
    if (status == 2) {
      if (stack_.Height() == base_ + 1) return 2;
      stack_.CutTo(base_);
      return 0;
    }
    stack_.CutTo(base_);
    return status;
  }

 private:
  ValueStack& stack_;
  std::size_t base_;
  bool present_;
  bool closed_ = false;
};

// Pops and pushes. Pushes answer 2 (one value pushed), or 0 when no value
// could be made (nothing is pushed then).
inline std::unique_ptr<ValueHolder> vstack_Pop(ValueStack& stack) { return stack.Pop(); }
inline int vstack_Push(ValueStack& stack, std::unique_ptr<ValueHolder> holder) {
  if (holder == nullptr) return 0;
  stack.Push(std::move(holder));
  return 2;
}
int vstack_PushString(ValueStack& stack, std::string text);
int vstack_PushInt(ValueStack& stack, std::int32_t value);
// A holder of the type code around the object (which it takes over).
int vstack_PushObject(ValueStack& stack, TypeCode code, std::unique_ptr<ScriptObject> object);
int vstack_PushKVVersion(ValueStack& stack, std::unique_ptr<ScriptObject> binding);
int vstack_PushKVDocument(ValueStack& stack, std::unique_ptr<ScriptObject> binding);
int vstack_PushKVDocVers(ValueStack& stack, std::unique_ptr<ScriptObject> binding);
int vstack_PushStringTree(ValueStack& stack, std::unique_ptr<ScriptObject> tree);
int vstack_PushStringList(ValueStack& stack, const std::vector<std::string>& texts);
// As vstack_PushStringList, without the texts that name attribute files
// (pattern "*.oaf;*").
int vstack_PushStringListNoAttributeFiles(ValueStack& stack, const std::vector<std::string>& texts);
// A new list of the list type whose elements are holders of the element type
// around the source's bindings, in order; for String elements (8) the
// bindings' names become the texts. 0 (nothing pushed) when a holder of the
// element or list type cannot be made.
int vstack_PushObjectList(ValueStack& stack, BindingList source, TypeCode list_type,
                          TypeCode element_type);
// Pops and destroys every holder.
void vstack_Clear(ValueStack& stack);

// Typed pops: 1 with the value, 0 when the stack is empty or the value is
// of another type.
// Any expression value (String, int, float) as its text; a null String
// reads as the empty text.
int vstack_PopString(ValueStack& stack, std::string& out);
// An integer (or truth) value.
int vstack_PopInt(ValueStack& stack, std::int32_t& out);
// The object of a holder of exactly the expected type, detached; out is null
// for a null value (which is not a failure).
int vstack_PopObject(ValueStack& stack, TypeCode expected, std::unique_ptr<ScriptObject>& out);
// A StringList value as texts in list order; a null list fails.
int vstack_PopStringList(ValueStack& stack, std::vector<std::string>& out);
