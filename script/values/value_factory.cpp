/*
 * Turns type codes into empty holders and keeps the process-wide slots for factories and service
 * pointers. CreateValueHolder sends basic codes to CreateBasicValueHolder and the others to the KV
 * or SV factory, if one is installed. The slots are read on each call, so a factory must be
 * installed before the first holder that needs it, and holders already made do not change. Each
 * setter hands back the previous entry, which lets a caller restore it.
 */
#include "script/values/value_factory.h"

#include <array>

#include "script/values/list_values.h"
#include "script/values/native_values.h"
#include "script/values/scalar_values.h"

namespace {

struct ValueLayerState {
  // Ten entries let a code serve as its own index. Slot 0 stays null, as do the slots of codes
  // that are not native.
  std::array<HolderFactory, 10> natives{};  // indexed by the type codes 1..9
  HolderFactory kv = nullptr;
  HolderFactory sv = nullptr;
  SvValueProvider* sv_provider = nullptr;
  MessageSink* message_sink = nullptr;
};

// A local static is built on first use, so a factory can be installed during static initialisation
// without depending on the order of source files.
ValueLayerState& State() {
  static ValueLayerState state;
  return state;
}

// Also guards the natives array: its operator[] does not check the range, so a code must pass here
// before it is used as an index.
bool IsNativeCode(TypeCode code) {
  return code == TC_CACHEITEM || code == TC_DIRECTORY || code == TC_FILE ||
         code == TC_MERGESTATE || code == TC_STRINGTREE;
}

}  // namespace

std::unique_ptr<ValueHolder> CreateBasicValueHolder(TypeCode code) {
  if (IsListType(code)) return std::make_unique<ListValueHolder>(code);
  if (IsNativeCode(code)) {
    if (HolderFactory factory = State().natives[code]; factory != nullptr) return factory(code);
    return std::make_unique<NativeValueHolder>(code);
  }
  switch (code) {
    case TC_FUNCTION:
      return std::make_unique<FunctionValueHolder>();
    case TC_FLOAT:
    case TC_INT:
    case TC_STRING:
      return std::make_unique<ExpressionValueHolder>(code);
    case TC_VOID:
      return std::make_unique<VoidValueHolder>();
    default:
      return nullptr;
  }
}

std::unique_ptr<ValueHolder> CreateValueHolder(TypeCode code) {
  if (IsBasicType(code)) return CreateBasicValueHolder(code);
  HolderFactory factory = IsKvType(code) ? State().kv : IsSvType(code) ? State().sv : nullptr;
  return factory != nullptr ? factory(code) : nullptr;
}

namespace {

// Names a KV or SV type for a declaration compiled without the object model.
class TypeNameHolder : public ObjectValueHolder {
 public:
  explicit TypeNameHolder(::TypeCode code) : code_(code) {}
  ::TypeCode TypeCode() const override { return code_; }
  std::unique_ptr<ValueHolder> Copy() const override {
    return std::make_unique<TypeNameHolder>(code_);
  }

 protected:
  // With no value accepted, SetObject takes nothing but null, so this holder stays null for its
  // whole life and Copy only needs the code.
  bool Accepts(const ScriptObject&) const override { return false; }

 private:
  ::TypeCode code_;
};

}  // namespace

std::unique_ptr<ValueHolder> CreateDeclaredTypeHolder(TypeCode code) {
  std::unique_ptr<ValueHolder> holder = CreateValueHolder(code);
  // The class test keeps invalid codes null: 24 without a factory gets a name-only holder, while
  // 43 still gives null.
  if (holder == nullptr && (IsKvType(code) || IsSvType(code))) {
    holder = std::make_unique<TypeNameHolder>(code);
  }
  return holder;
}

HolderFactory SetNativeHolderFactory(TypeCode code, HolderFactory factory) {
  // A refused code answers null, just as an empty slot does, so the result does not tell whether
  // the factory was installed.
  if (!IsNativeCode(code)) return nullptr;
  HolderFactory previous = State().natives[code];
  State().natives[code] = factory;
  return previous;
}

HolderFactory SetKvHolderFactory(HolderFactory factory) {
  HolderFactory previous = State().kv;
  State().kv = factory;
  return previous;
}

HolderFactory SetSvHolderFactory(HolderFactory factory) {
  HolderFactory previous = State().sv;
  State().sv = factory;
  return previous;
}

// The provider is kept as a plain pointer and not owned: it must stay alive until it is replaced.
SvValueProvider* SetSvProvider(SvValueProvider* provider) {
  SvValueProvider* previous = State().sv_provider;
  State().sv_provider = provider;
  return previous;
}

SvValueProvider* GetSvProvider() { return State().sv_provider; }

MessageSink* SetMessageSink(MessageSink* sink) {
  MessageSink* previous = State().message_sink;
  State().message_sink = sink;
  return previous;
}

MessageSink* GetMessageSink() { return State().message_sink; }

void ValueFactory_ResetForTests() { State() = ValueLayerState{}; }
