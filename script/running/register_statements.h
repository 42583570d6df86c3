// The statements of a compiled body (compiled_body.h) that run their
// parts on registers (register_code.h): a loop, and the body of an iterate.
// The int locals the register code uses are loaded before it runs and
// those it assigned written back when it ends, however it ends; when a
// local holds no int, a field it uses none, or a callee is not ready, the
// compiled statements run instead.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "script/running/register_code.h"

class CompiledStatement;
class IterateNode;

namespace compiled {

// loop: the one loop statement; slots: the locals it uses, ascending;
// walked: the compiled loop.
std::unique_ptr<CompiledStatement> MakeRegisterLoop(regcode::Statement loop, std::vector<std::size_t> slots,
                                                    regcode::Callees callees,
                                                    std::unique_ptr<CompiledStatement> walked);
// body: the iterate's body; slots: the locals it uses, ascending (not the
// iterate's variable); compiled: the compiled body.
std::unique_ptr<CompiledStatement> MakeRegisterIterate(IterateNode& node, std::vector<regcode::Statement> body,
                                                       std::vector<std::size_t> slots, regcode::Callees callees,
                                                       std::unique_ptr<CompiledStatement> compiled);

}  // namespace compiled
