#include "script/running/register_statements.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "script/running/compiled_statements.h"

namespace compiled {
namespace {

// The int locals a piece of register code inside a compiled body uses
// (slots ascending), loaded into registers before it runs and those it
// assigned written back after, however it ended. Nothing it runs can see
// them in between.
class LocalRegisters {
 public:
  // Code using more locals than this takes the compiled statements.
  static constexpr std::size_t kMax = 32;
  static bool Fit(const std::vector<std::size_t>& slots) { return slots.empty() || slots.back() < kMax; }

  // false, with nothing to write back, when a local holds no int.
  bool Load(ScriptApplication& app, const std::vector<std::size_t>& slots) {
    LocalFrames& frames = InterpreterOf(app).Frames();
    for (std::size_t slot : slots) {
      ExpressionValueHolder* holder = LocalSlotHolder(frames.Slot(slot));
      if (holder == nullptr || holder->Code() != TC_INT || !holder->Scalar().has_value() ||
          holder->Scalar()->kind != ScalarValue::Kind::kInt) {
        return false;
      }
      holders_[slot] = holder;
      regs_[slot] = holder->Scalar()->integer;
    }
    return true;
  }
  void WriteBack(ScriptApplication& app, const std::vector<std::size_t>& slots) {
    LocalFrames& frames = InterpreterOf(app).Frames();
    for (std::size_t slot : slots) {
      if (!written_[slot]) continue;
      holders_[slot]->SetInt(regs_[slot]);
      frames.Slot(slot).symbol->VariableSymbol::MarkSet();
    }
  }
  regcode::Frame Frame(ScriptApplication& app) { return regcode::Frame{app, regs_, written_}; }

 private:
  std::int32_t regs_[kMax];
  bool written_[kMax] = {};
  ExpressionValueHolder* holders_[kMax];
};

// A loop on registers (register_code.h): the int locals it uses are loaded
// when it starts and written back when it ends. When a local holds no int
// or a callee is not ready, the compiled loop runs instead.
class RegisterLoop final : public CompiledStatement {
 public:
  RegisterLoop(regcode::Statement loop, std::vector<std::size_t> slots, regcode::Callees callees,
               std::unique_ptr<CompiledStatement> walked)
      : slots_(std::move(slots)), callees_(std::move(callees)), walked_(std::move(walked)) {
    loop_.push_back(std::move(loop));
  }
  StatementStatus Run(ScriptApplication& app) override {
    if (!LocalRegisters::Fit(slots_) || !callees_.Ready(app, nullptr) || !callees_.FieldsHoldInts()) {
      return walked_->Run(app);
    }
    LocalRegisters registers;
    if (!registers.Load(app, slots_)) return walked_->Run(app);
    regcode::Frame frame = registers.Frame(app);
    const StatementStatus status = regcode::Run(loop_, frame);
    registers.WriteBack(app, slots_);
    return status;
  }

 private:
  std::vector<regcode::Statement> loop_;  // the one loop statement
  std::vector<std::size_t> slots_;        // ascending
  regcode::Callees callees_;
  std::unique_ptr<CompiledStatement> walked_;
};

// Iterate whose body runs on registers (register_code.h): the int locals
// the body uses are loaded at its first run and written back when the walk
// ends. Between two runs of the body only the iterate's assignment of its
// variable runs, a local the body does not use: registers, fields and
// callees stay as the first run found them. When they do not allow the
// registers then, every run of this walk takes the compiled body.
class RegisterIterate final : public CompiledStatement {
 public:
  RegisterIterate(IterateNode& node, std::vector<regcode::Statement> body, std::vector<std::size_t> slots,
                  regcode::Callees callees, std::unique_ptr<CompiledStatement> compiled)
      : node_(node),
        body_(std::move(body)),
        slots_(std::move(slots)),
        callees_(std::move(callees)),
        compiled_(std::move(compiled)) {}
  StatementStatus Run(ScriptApplication& app) override {
    Runner runner(*this);
    const StatementStatus status = node_.ExecuteWith(app, runner);
    if (runner.loaded) runner.registers.WriteBack(app, slots_);
    return status;
  }

 private:
  struct Runner final : public LoopBody {
    explicit Runner(RegisterIterate& owner) : owner(owner) {}
    StatementStatus Run(ScriptApplication& app) override {
      if (!decided) {
        decided = true;
        loaded = LocalRegisters::Fit(owner.slots_) && owner.callees_.Ready(app, nullptr) &&
                 owner.callees_.FieldsHoldInts() && registers.Load(app, owner.slots_);
        if (loaded) frame.emplace(registers.Frame(app));
      }
      return loaded ? regcode::Run(owner.body_, *frame) : owner.compiled_->Run(app);
    }

    RegisterIterate& owner;
    bool decided = false;
    bool loaded = false;
    LocalRegisters registers;
    std::optional<regcode::Frame> frame;
  };

  IterateNode& node_;
  std::vector<regcode::Statement> body_;
  std::vector<std::size_t> slots_;  // ascending
  regcode::Callees callees_;
  std::unique_ptr<CompiledStatement> compiled_;
};

}  // namespace

std::unique_ptr<CompiledStatement> MakeRegisterLoop(regcode::Statement loop, std::vector<std::size_t> slots,
                                                    regcode::Callees callees,
                                                    std::unique_ptr<CompiledStatement> walked) {
  return std::make_unique<RegisterLoop>(std::move(loop), std::move(slots), std::move(callees), std::move(walked));
}

std::unique_ptr<CompiledStatement> MakeRegisterIterate(IterateNode& node, std::vector<regcode::Statement> body,
                                                       std::vector<std::size_t> slots, regcode::Callees callees,
                                                       std::unique_ptr<CompiledStatement> compiled) {
  return std::make_unique<RegisterIterate>(node, std::move(body), std::move(slots), std::move(callees),
                                           std::move(compiled));
}

}  // namespace compiled
