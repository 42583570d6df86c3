/*
 * Gives the names of a function body their frame slots: parameters by position, then each declared
 * local the next number. Lookup runs from the newest name back, so a later declaration hides an
 * earlier one.
 */
#include "script/compile/local_names.h"

#include <cstdint>

#include "script/running/local_slots.h"

namespace bodycompile {

LocalNames::LocalNames(const ParameterList& parameters) : slot_count_(parameters.size()) {
  // The call inserts the last parameter first: of two parameters of the
  // same name the first one is found.
  for (std::size_t i = parameters.size(); i > 0; --i) {
    const ParameterDecl& parameter = parameters[i - 1];
    if (!parameter.name.empty()) visible_.push_back({parameter.name, i - 1, parameter.Type()});
  }
}

const LocalNames::Local* LocalNames::Find(std::string_view name) const {
  for (std::size_t i = visible_.size(); i > 0; --i) {
    if (visible_[i - 1].name == name) return &visible_[i - 1];
  }
  return nullptr;
}

std::size_t LocalNames::Declare(const std::string& name, ::TypeCode type) {
  const std::size_t slot = slot_count_++;
  // This may move the vector's storage, so a pointer from Find must not be kept across a Declare.
  visible_.push_back({name, slot, type});
  return slot;
}

void LocalNames::Tag(ExprNode* node) const {
  if (node == nullptr) return;
  if (const Local* local = node->kind == EXPR_NAME ? Find(node->text) : nullptr) {
    node->cacheA = LocalSlotTag();
    // The slot number itself is stored as the pointer value, never an address to follow; cacheA
    // marks it as such.
    node->cacheB = reinterpret_cast<void*>(static_cast<std::uintptr_t>(local->slot));
  }
  Tag(node->left.get());
  Tag(node->right.get());
  for (const ExprPtr& argument : node->arguments) Tag(argument.get());
}

}  // namespace bodycompile
