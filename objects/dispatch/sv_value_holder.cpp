// The holders of the SV classes. Their values belong to the installed
// SvValueProvider; without one every member call fails and every value shows
// the empty text.
#include <memory>
#include <string>

#include "objects/dispatch/member_tables.h"
#include "objects/dispatch/object_values.h"
#include "script/values/sv_value_provider.h"
#include "script/values/value_factory.h"
#include "script/values/value_stack.h"

namespace {

// Holds one SV value and leaves its copying, text, release and member calls to the provider, which
// is fetched anew on each use and may be absent.
class SvValueHolder final : public ObjectValueHolder {
 public:
  explicit SvValueHolder(::TypeCode code) : ObjectValueHolder(ObjectModelMembers(code)), code_(code) {}
  // The qualified call names this class's version outright, since a destructor does not dispatch
  // to a derived class. Once the base destructor runs, this override can no longer be reached to
  // give the value back.
  ~SvValueHolder() override { SvValueHolder::ReleaseValue(); }

  ::TypeCode TypeCode() const override { return code_; }

  void ReleaseValue() override {
    // The value leaves the holder first. Without a provider it is destroyed here at the end of the
    // scope.
    std::unique_ptr<ScriptObject> value = TakeObject();
    SvValueProvider* provider = GetSvProvider();
    if (value != nullptr && provider != nullptr) provider->ReleaseValue(std::move(value), code_);
  }

  std::unique_ptr<ValueHolder> Copy() const override {
    auto copy = std::make_unique<SvValueHolder>(code_);
    SvValueProvider* provider = GetSvProvider();
    // Without a value or a provider the copy stays empty but keeps its type.
    if (Object() != nullptr && provider != nullptr) copy->SetObject(provider->CopyValue(*Object(), code_));
    return copy;
  }

  std::string DisplayText() const override {
    std::string text;
    if (SvValueProvider* provider = GetSvProvider(); provider != nullptr) provider->DisplayText(*this, code_, text);
    return text;
  }

  int CallMember(std::string_view member, ValueStack& stack, int as_value) override {
    // A request for the value itself needs neither provider nor member name.
    if (as_value != 0) return vstack_Push(stack, Copy());
    SvValueProvider* provider = GetSvProvider();
    if (provider == nullptr) return 0;
    const MemberEntry* entry = FindMember(member, Members());
    if (entry == nullptr) return 0;
    // The frame needs the row's argument count, so the lookup comes first. From here on each way
    // out goes through Close.
    ValueStackFrame frame(stack, entry->arg_count);
    if (!frame.ArgumentsPresent()) return frame.Close(0);
    return frame.Close(provider->CallMember(*this, code_, entry->code, stack));
  }

 protected:
  bool Accepts(const ScriptObject&) const override { return true; }

 private:
  ::TypeCode code_;
};

}  // namespace

std::unique_ptr<ValueHolder> CreateSvValueHolder(TypeCode code) {
  if (IsSvType(code) == 0) return nullptr;
  return std::make_unique<SvValueHolder>(code);
}
