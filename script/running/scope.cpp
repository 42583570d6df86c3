#include "script/running/scope.h"

#include <algorithm>
#include <bit>

#include "script/running/symbol.h"


Scope::~Scope() {
  if (buckets_ != nullptr || local_count_ != 0) Release();
}

Symbol* Scope::InsertKeptName(std::string_view name, std::unique_ptr<Symbol> symbol) {
  if (!transient_ || buckets_ != nullptr || local_count_ == kKeptNames || name.empty()) {
    return Insert(name, std::move(symbol));
  }
  ScopeEpoch_Advance();
  KeptEntry& entry = locals_[local_count_++];
  entry.name = name;
  entry.symbol = std::move(symbol);
  return entry.symbol.get();
}

void Scope::MoveKeptToBuckets() {
  const std::uint32_t count = local_count_;
  local_count_ = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    InsertIntoBuckets(locals_[i].name, std::move(locals_[i].symbol));
    locals_[i].name = {};
  }
}

Symbol* Scope::Insert(std::string_view name, std::unique_ptr<Symbol> symbol) {
  ScopeEpoch_Advance();
  if (!transient_) ++DeclarationEpoch();
  if (local_count_ != 0) MoveKeptToBuckets();
  return InsertIntoBuckets(name, std::move(symbol));
}

Symbol* Scope::InsertIntoBuckets(std::string_view name, std::unique_ptr<Symbol> symbol) {
  if (buckets_ == nullptr) {
    std::vector<std::unique_ptr<Buckets>>& pool = BucketPool();
    if (pool.empty()) {
      buckets_ = std::make_unique<Buckets>();
    } else {
      buckets_ = std::move(pool.back());
      pool.pop_back();
    }
  }
  auto entry = std::make_unique<Entry>();
  entry->name.assign(name);
  entry->symbol = std::move(symbol);
  int bucket = Bucket(name);
  used_ |= 1U << bucket;
  std::unique_ptr<Entry>& head = (*buckets_)[bucket];
  entry->next = std::move(head);
  head = std::move(entry);
  ++count_;
  if (index_ != nullptr) {
    (*index_)[head->name] = head.get();
  } else if (count_ > kIndexAfter) {
    BuildIndex();
  }
  return head->symbol.get();
}

void Scope::BuildIndex() {
  index_ = std::make_unique<std::unordered_map<std::string_view, Entry*>>();
  index_->reserve(count_ * 2);
  for (const std::unique_ptr<Entry>& head : *buckets_) {
    // Newest first: the first entry of a name is the one a look-up finds.
    for (Entry* entry = head.get(); entry != nullptr; entry = entry->next.get()) {
      index_->try_emplace(entry->name, entry);
    }
  }
}

void Scope::Walk(const std::function<void(const std::string&, Symbol*)>& visitor) const {
  if (local_count_ != 0) {
    // The order of the buckets: by bucket, each newest first.
    for (int bucket = 0; bucket < kBuckets; ++bucket) {
      for (std::size_t i = local_count_; i > 0; --i) {
        if (Bucket(locals_[i - 1].name) == bucket) visitor(std::string(locals_[i - 1].name), locals_[i - 1].symbol.get());
      }
    }
    return;
  }
  if (buckets_ == nullptr) return;
  for (int bucket = 0; bucket < kBuckets; ++bucket) {
    if ((used_ & (1U << bucket)) == 0) continue;
    for (const Entry* entry = (*buckets_)[bucket].get(); entry != nullptr; entry = entry->next.get()) {
      visitor(entry->name, entry->symbol.get());
    }
  }
}

void Scope::Release() {
  if (local_count_ != 0) {
    ScopeEpoch_Advance();
    // Nothing finds the names once the count is 0. They are released in
    // the order of the buckets (by bucket, each newest first), as the
    // bucket form releases them.
    const std::uint32_t count = local_count_;
    local_count_ = 0;
    std::uint32_t order[kKeptNames];
    int keys[kKeptNames];
    for (std::uint32_t i = 0; i < count; ++i) {
      // Newest first, then by bucket: a stable sort on the bucket.
      const std::uint32_t index = count - 1 - i;
      const int key = Bucket(locals_[index].name);
      std::uint32_t at = i;
      while (at > 0 && keys[at - 1] > key) {
        keys[at] = keys[at - 1];
        order[at] = order[at - 1];
        --at;
      }
      keys[at] = key;
      order[at] = index;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      std::unique_ptr<Symbol> symbol = std::move(locals_[order[i]].symbol);
      if (symbol != nullptr) symbol->Release();
    }
    return;
  }
  if (buckets_ == nullptr) return;
  ScopeEpoch_Advance();
  if (!transient_) ++DeclarationEpoch();
  // Detach first: releasing a class symbol frees its own scope, and nothing
  // may reach this one half-freed.
  std::unique_ptr<Buckets> buckets = std::move(buckets_);
  index_.reset();
  count_ = 0;
  std::uint32_t used = used_;
  used_ = 0;
  // Only the buckets in use: a call's scope mostly holds one or two names.
  for (std::uint32_t rest = used; rest != 0; rest &= rest - 1) {
    int bucket = std::countr_zero(rest);
    // Unlink iteratively so a long chain cannot recurse deeply.
    std::unique_ptr<Entry> entry = std::move((*buckets)[bucket]);
    while (entry != nullptr) {
      if (entry->symbol != nullptr) entry->symbol->Release();
      entry->symbol.reset();
      entry = std::move(entry->next);
    }
  }
  // Every bucket is empty again: the array serves the next scope.
  std::vector<std::unique_ptr<Buckets>>& pool = BucketPool();
  if (pool.size() < kPooledBuckets) pool.push_back(std::move(buckets));
}

std::vector<std::unique_ptr<Scope::Buckets>>& Scope::BucketPool() {
  // Bucket arrays of freed scopes: a script call makes and frees a
  // parameter scope every time. Only empty arrays are kept, so the pool
  // holds no state a test could see.
  static std::vector<std::unique_ptr<Buckets>> pool;
  return pool;
}

void ScopeStack::Remove(Scope* scope) {
  // Scopes nearly always leave in the reverse order of their coming.
  if (scopes_.size() > base_ && scopes_.back() == scope) {
    if (!scope->Empty()) ScopeEpoch_Advance();
    scopes_.pop_back();
    return;
  }
  for (std::size_t i = scopes_.size(); i > base_; --i) {
    if (scopes_[i - 1] == scope) {
      ScopeEpoch_Advance();
      scopes_.erase(scopes_.begin() + static_cast<std::ptrdiff_t>(i - 1));
      return;
    }
  }
}

Symbol* ScopeStack::LookupInnermost(std::string_view name) const {
  Scope* scope = Innermost();
  return scope != nullptr ? scope->Lookup(name) : nullptr;
}

Symbol* ScopeStack::InsertInnermost(std::string_view name, std::unique_ptr<Symbol> symbol) {
  Scope* scope = Innermost();
  if (scope == nullptr) return nullptr;
  return scope->Insert(name, std::move(symbol));
}

Symbol* ScopeStack::InsertInnermostKeptName(std::string_view name, std::unique_ptr<Symbol> symbol) {
  Scope* scope = Innermost();
  if (scope == nullptr) return nullptr;
  return scope->InsertKeptName(name, std::move(symbol));
}

std::size_t ScopeStack::BeginCall() {
  ScopeEpoch_Advance();
  std::size_t mark = base_;
  base_ = scopes_.size();
  return mark;
}

void ScopeStack::EndCall(std::size_t mark) {
  ScopeEpoch_Advance();
  // A call leaves its own stack empty on every path; cut anything a failure
  // left behind so the caller's scopes are exactly as they were.
  scopes_.resize(base_);
  base_ = mark;
}

Symbol* ResolveName(const ScopeStack& stack, std::string_view name, std::string& member) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    Symbol* symbol = stack.Lookup(name);
    if (symbol == nullptr) {
      member.assign(name);
      return nullptr;
    }
    member.clear();
    return symbol;
  }
  std::string_view head = name.substr(0, dot);
  Symbol* current = stack.Lookup(head);
  if (current == nullptr) {
    member.assign(head);
    return nullptr;
  }
  std::string_view rest = name.substr(dot + 1);
  for (;;) {
    std::size_t next = rest.find('.');
    std::string_view part = next == std::string_view::npos ? rest : rest.substr(0, next);
    Symbol* found = current->FindMember(part);
    if (found == nullptr) {
      member.assign(part);
      return current;
    }
    current = found;
    if (next == std::string_view::npos) {
      member.clear();
      return current;
    }
    rest = rest.substr(next + 1);
  }
}
