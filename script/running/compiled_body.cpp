/*
 * Runs a script function's body either as compiled statements over the call's frame or as integer
 * code on registers. RunOnRegisters works from arguments still on the value stack and declines
 * before changing that stack, so another path stays open to the caller. Run needs the frame
 * already filled and hands the whole body to the tree walk when an int parameter's slot fails its
 * check. The on/off switch kept here is consulted by neither of them.
 */
#include "script/running/compiled_body.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "script/running/compiled_statements.h"
#include "script/running/exec_block.h"
#include "script/running/register_code.h"
#include "script/running/stop_check.h"

using namespace compiled;

namespace {

bool& CompiledBodiesSwitch() {
  static bool on = true;
  return on;
}

}  // namespace

CompiledBody::CompiledBody(const NodeList& body, const ParameterList& parameters,
                           std::unique_ptr<CallSites> sites, std::unique_ptr<CompiledStatement> block,
                           std::size_t slot_count, std::unique_ptr<regcode::Function> registers)
    : body_(body),
      sites_(std::move(sites)),
      block_(std::move(block)),
      slot_count_(slot_count),
      parameter_count_(parameters.size()),
      registers_(std::move(registers)) {
  // Index i doubles as the frame slot. Unnamed parameters are left out, so Run never checks them.
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (!parameters[i].name.empty() && parameters[i].Type() == TC_INT) int_parameters_.push_back(i);
  }
}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
CompiledBody::~CompiledBody() = default;

StatementStatus CompiledBody::Run(ScriptApplication& app) const {
  // The compiled integer code counts on an int parameter holding an int
  // (or nothing); a caller that passed something else gets the tree walk.
  LocalFrames& frames = InterpreterOf(app).Frames();
  for (std::size_t slot : int_parameters_) {
    // Tests the holder's type, not its value: an int holder without a value passes.
    const ExpressionValueHolder* holder = LocalSlotHolder(frames.Slot(slot));
    if (holder == nullptr || holder->Code() != TC_INT) return nodelist_ExecuteBlock(body_, app);
  }
  return block_->Run(app);
}

std::optional<StatementStatus> CompiledBody::RunOnRegisters(ScriptApplication& app, const FunctionSymbol& self) const {
  if (registers_ == nullptr || !registers_->Ready(app, self) || !registers_->Uses().FieldsHoldInts()) {
    return std::nullopt;
  }
  ValueStack& stack = app.GetValueStack();
  // Keeps the unsigned subtraction below from wrapping. With height 7 and 3 parameters, base is 4
  // and entries 4 to 6 fill registers 0 to 2.
  if (stack.Height() < parameter_count_) return std::nullopt;
  const std::size_t base = stack.Height() - parameter_count_;
  // Few registers on the machine stack: most functions have few locals.
  constexpr std::size_t kInline = 16;
  std::int32_t inline_regs[kInline];
  std::vector<std::int32_t> heap_regs;
  std::int32_t* regs = inline_regs;
  if (registers_->RegisterCount() > kInline) {
    heap_regs.resize(registers_->RegisterCount());
    regs = heap_regs.data();
  }
  for (std::size_t i = 0; i < parameter_count_; ++i) {
    const ExpressionValueHolder* holder = AsExpressionHolder(stack.At(base + i));
    // Stricter than Run: an int holder without a value is declined too, since a register cannot
    // express null.
    if (holder == nullptr || holder->Code() != TC_INT || !holder->Scalar().has_value() ||
        holder->Scalar()->kind != ScalarValue::Kind::kInt) {
      return std::nullopt;
    }
    regs[i] = holder->Scalar()->integer;
  }
  // Cut only after every argument has been read; from here on the call must end in a status, as
  // falling back would find no arguments.
  stack.CutTo(base);
  std::int32_t result = 0;
  switch (registers_->Run(app, regs, result)) {
    case 2:
      // The value stays on the stack for the caller, as a return leaves it.
      return vstack_Push(stack, MakeScalarHolder(ScalarValue::Int(result))) == 2 ? StatementStatus::kReturn
                                                                                 : StatementStatus::kFailed;
    case 1:
      return StatementStatus::kNormal;
    case 4:
      return kStoppedStatus;
    default:
      return StatementStatus::kFailed;
  }
}

void SetCompiledBodies(bool on) { CompiledBodiesSwitch() = on; }

bool CompiledBodiesOn() { return CompiledBodiesSwitch(); }
