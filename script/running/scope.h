// Scopes and the scope stack: where the names of an svx script are bound.
//
// A Scope is a table of 30 buckets keyed by the first character of a name:
// letters (case folded) take buckets 0 to 25, "_" 26, "$" 27, anything else
// 28. Entries go to the front of their bucket, so a later entry of a name
// hides an earlier one (a scope of many names finds them through a hash
// index of each name's newest entry instead of the chains), and a walk
// visits the buckets in order and each bucket newest first: the order of
// the unused-identifier warnings follows from this. Names compare byte for byte.
//
// A scope owns the symbols inserted into it; freeing the scope releases and
// destroys them. The ScopeStack does not own the scopes it holds: block and
// call scopes belong to the code that pushed them, member scopes to their
// class symbols.
//
// A script function runs on a scope stack of its own. The stack keeps one
// array for all nested calls: BeginCall starts an empty stack above the
// caller's scopes (they become invisible) and EndCall gives them back, so a
// call costs no allocation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "script/values/block_pool.h"

class Symbol;

// The resolution epoch: it moves on whenever what a name resolves to may
// have changed (a symbol inserted, a scope holding names pushed or taken
// off, a scope's symbols destroyed, a call hiding its caller's scopes).
// Entering and leaving scopes that hold no names does not move it, so a
// loop body reads its variables through a memo of the symbol kept with the
// epoch it was found in. The counter only grows, so a memo from any earlier
// state, even of another application, never matches again.
inline std::uint64_t& ScopeEpoch() {
  static std::uint64_t epoch = 1;
  return epoch;
}
inline void ScopeEpoch_Advance() { ++ScopeEpoch(); }

// The declaration epoch: it moves on whenever a scope that outlives a call
// (a class's members, the built-ins, the global scope) gains or loses a
// symbol. Within one function's calls the scopes it sees besides its own
// locals are always the same ones, so a name that is not a local resolves
// to the same symbol while this epoch stays.
inline std::uint64_t& DeclarationEpoch() {
  static std::uint64_t epoch = 1;
  return epoch;
}

class Scope {
 public:
  static constexpr int kBuckets = 30;

  Scope() = default;
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  static int Bucket(std::string_view name) {
    if (name.empty()) return 28;
    unsigned char c = static_cast<unsigned char>(name.front());
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c == '_') return 26;
    if (c == '$') return 27;
    return 28;
  }
  // null for an empty name or one that is not there. Inline: every name a
  // script reads passes here once per scope of the stack.
  Symbol* Lookup(std::string_view name) const {
    if (local_count_ != 0) {
      for (std::size_t i = local_count_; i > 0; --i) {
        if (SameName(locals_[i - 1].name, name)) return locals_[i - 1].symbol.get();
      }
      return nullptr;
    }
    if (buckets_ == nullptr || name.empty()) return nullptr;
    if (index_ != nullptr) {
      const auto found = index_->find(name);
      return found == index_->end() ? nullptr : found->second->symbol.get();
    }
    for (const Entry* entry = (*buckets_)[Bucket(name)].get(); entry != nullptr; entry = entry->next.get()) {
      if (SameName(entry->name, name)) return entry->symbol.get();
    }
    return nullptr;
  }
  // The scope takes the symbol over; answers it.
  Symbol* Insert(std::string_view name, std::unique_ptr<Symbol> symbol);
  // Insert of a name whose text outlives the scope (a parameter's or a
  // local variable's name in the syntax tree): a transient scope keeps its
  // first few such names by reference, in place, without an entry of its
  // own. The same names are found, hidden and walked in the same order.
  Symbol* InsertKeptName(std::string_view name, std::unique_ptr<Symbol> symbol);
  // Every entry in walk order (bucket 0 first, each bucket newest first).
  void Walk(const std::function<void(const std::string& name, Symbol* symbol)>& visitor) const;
  // Releases and destroys every symbol; the scope is empty afterwards.
  void Release();
  bool Empty() const { return buckets_ == nullptr && local_count_ == 0; }
  // A scope of a call's parameters or of a block: its changes do not move
  // the declaration epoch.
  void MarkTransient() { transient_ = true; }

 private:
  // Names are short and a bucket's names mostly differ in length or in
  // their last character: both are tested before the bytes are compared.
  static bool SameName(std::string_view entry, std::string_view name) {
    std::size_t size = name.size();
    if (size == 0) return false;
    return entry.size() == size && entry[size - 1] == name[size - 1] &&
           std::char_traits<char>::compare(entry.data(), name.data(), size - 1) == 0;
  }

  struct Entry : PooledObject<Entry> {
    std::unique_ptr<Entry> next;
    std::string name;
    std::unique_ptr<Symbol> symbol;
  };
  using Buckets = std::array<std::unique_ptr<Entry>, kBuckets>;
  static constexpr std::size_t kPooledBuckets = 64;
  static std::vector<std::unique_ptr<Buckets>>& BucketPool();
  // Made on the first insert: most block scopes never hold a name.
  std::unique_ptr<Buckets> buckets_;
  // Past kIndexAfter names the scope also finds each name's newest entry
  // by hash: a script's global scope holds every class and function, and
  // walking a bucket's chain for each would make compiling quadratic.
  static constexpr std::size_t kIndexAfter = 32;
  std::size_t count_ = 0;
  std::unique_ptr<std::unordered_map<std::string_view, Entry*>> index_;
  void BuildIndex();
  // Bit b set: bucket b holds an entry. Freeing a call's scope of one
  // parameter then touches one bucket, not thirty.
  std::uint32_t used_ = 0;
  bool transient_ = false;
  // Names kept by reference (InsertKeptName), oldest first. While any is
  // here the buckets are empty: a scope is in one form or the other.
  struct KeptEntry {
    std::string_view name;
    std::unique_ptr<Symbol> symbol;
  };
  static constexpr std::size_t kKeptNames = 4;
  std::uint32_t local_count_ = 0;
  std::array<KeptEntry, kKeptNames> locals_;
  // Moves the kept names into the buckets, oldest first.
  void MoveKeptToBuckets();
  Symbol* InsertIntoBuckets(std::string_view name, std::unique_ptr<Symbol> symbol);
};

class ScopeStack {
 public:
  void Push(Scope* scope) {
    if (!scope->Empty()) ScopeEpoch_Advance();
    scopes_.push_back(scope);
  }
  // Takes the scope off (the innermost one normally); nothing when it is
  // not on the current stack.
  void Remove(Scope* scope);
  // null when the current stack is empty.
  Scope* Innermost() const { return scopes_.size() > base_ ? scopes_.back() : nullptr; }
  std::size_t Depth() const { return scopes_.size() - base_; }
  // Every scope of the current stack from the innermost outwards.
  Symbol* Lookup(std::string_view name) const {
    for (std::size_t i = scopes_.size(); i > base_; --i) {
      if (Symbol* symbol = scopes_[i - 1]->Lookup(name)) return symbol;
    }
    return nullptr;
  }
  Symbol* LookupInnermost(std::string_view name) const;
  // Into the innermost scope; the symbol is destroyed (null answered) when
  // the stack is empty.
  Symbol* InsertInnermost(std::string_view name, std::unique_ptr<Symbol> symbol);
  // The same for a name whose text outlives the scope (Scope::InsertKeptName).
  Symbol* InsertInnermostKeptName(std::string_view name, std::unique_ptr<Symbol> symbol);

  // A new empty current stack for a call; answers what EndCall needs to
  // give the caller's stack back.
  std::size_t BeginCall();
  void EndCall(std::size_t mark);
  // The whole stack as it is, and that state put back without touching the
  // scopes above it: a call abandoned by an allocation failure unwinds
  // through frames that never took their scopes off, and those are gone.
  std::pair<std::size_t, std::size_t> Mark() const { return {scopes_.size(), base_}; }
  void Restore(std::pair<std::size_t, std::size_t> mark) {
    ScopeEpoch_Advance();
    if (mark.first < scopes_.size()) scopes_.resize(mark.first);
    base_ = mark.second;
  }
  // Forgets every scope (the scopes themselves are not touched).
  void Clear() {
    ScopeEpoch_Advance();
    scopes_.clear();
    base_ = 0;
  }

 private:
  std::vector<Scope*> scopes_;  // outermost first
  std::size_t base_ = 0;        // the first scope of the current stack
};

// Resolves a dotted name through the stack: the symbol and in member the
// part that the symbol did not resolve ("" when the name denotes the symbol
// itself). No symbol: null with the part that was not found in member.
Symbol* ResolveName(const ScopeStack& stack, std::string_view name, std::string& member);
