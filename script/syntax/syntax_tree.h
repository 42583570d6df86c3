// The syntax tree of a compiled svx script.
//
// A ProgramNode holds the top-level declarations; class and function nodes
// hold further declarations and statements. The tree is never executed as a
// whole: after parsing, the application runs its passes over it (declare,
// initialise and, when checking is on, the two check passes) and at run time
// only function bodies execute, each statement answering a status
// (statement_status.h).
// Every node owns what it holds (names, expression trees, type holders,
// nested nodes). The passes and execution are the interpreter's; the
// defaults here answer "nothing to do" (1, and kNormal for Execute).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/expr/expr_node.h"
#include "script/syntax/parameter_decl.h"
#include "script/syntax/statement_status.h"
#include "script/values/value_holder.h"

class ScriptApplication;
class Symbol;
class SyntaxNode;

using NodeList = std::vector<std::unique_ptr<SyntaxNode>>;

class SyntaxNode {
 public:
  explicit SyntaxNode(int line) : line_(line) {}
  virtual ~SyntaxNode() = default;
  SyntaxNode(const SyntaxNode&) = delete;
  SyntaxNode& operator=(const SyntaxNode&) = delete;

  virtual int ExitsLoop() const { return 0; }
  virtual int ReturnsOnAllPaths() const { return 0; }
  virtual StatementStatus Execute(ScriptApplication&) { return StatementStatus::kNormal; }
  virtual int Declare(ScriptApplication&, Symbol* /*owner*/) { return 1; }
  virtual int Initialize(ScriptApplication&) { return 1; }
  virtual void Check(ScriptApplication&) {}
  virtual void CheckPass2(ScriptApplication&) {}
  virtual void Release() {}
  // 1 for a declaration of a local variable: a block needs a scope of its
  // own only from its first declaration on. A field, not a virtual: every
  // statement of every block run asks it.
  int DeclaresLocal() const { return declares_local_ ? 1 : 0; }
  // One readable line per node, nested nodes indented below it; for tests
  // and diagnostics.
  virtual void Dump(std::string& out, int indent) const = 0;

  int Line() const { return line_; }

 protected:
  bool declares_local_ = false;

 private:
  int line_;
};

// 1 when any node of the list answers 1.
int nodelist_ExitsLoop(const NodeList& list);
int nodelist_ReturnsOnAllPaths(const NodeList& list);
std::string nodelist_Dump(const NodeList& list, int indent);

class ProgramNode : public SyntaxNode {
 public:
  ProgramNode() : SyntaxNode(1) {}
  void Dump(std::string& out, int indent) const override;
  int Declare(ScriptApplication& app, Symbol* owner) override;
  int Initialize(ScriptApplication& app) override;
  void Check(ScriptApplication& app) override;
  void CheckPass2(ScriptApplication& app) override;
  NodeList declarations;
};

class ClassNode : public SyntaxNode {
 public:
  using SyntaxNode::SyntaxNode;
  void Dump(std::string& out, int indent) const override;
  int Declare(ScriptApplication& app, Symbol* owner) override;
  int Initialize(ScriptApplication& app) override;
  void Check(ScriptApplication& app) override;
  void CheckPass2(ScriptApplication& app) override;
  std::string name;
  NodeList members;
};

class FunctionNode : public SyntaxNode {
 public:
  using SyntaxNode::SyntaxNode;
  void Dump(std::string& out, int indent) const override;
  int Declare(ScriptApplication& app, Symbol* owner) override;
  void Check(ScriptApplication& app) override;
  void CheckPass2(ScriptApplication& app) override;
  std::string name;
  NodeList body;
  std::unique_ptr<ValueHolder> return_type;
  ParameterList parameters;
};

class ConstantNode : public SyntaxNode {
 public:
  using SyntaxNode::SyntaxNode;
  void Dump(std::string& out, int indent) const override;
  int Declare(ScriptApplication& app, Symbol* owner) override;
  int Initialize(ScriptApplication& app) override;
  void Check(ScriptApplication& app) override;
  std::string name;
  std::unique_ptr<ValueHolder> type;
  ExprPtr value;
};

class VariableNode : public SyntaxNode {
 public:
  explicit VariableNode(int line) : SyntaxNode(line) { declares_local_ = true; }
  void Dump(std::string& out, int indent) const override;
  int Declare(ScriptApplication& app, Symbol* owner) override;
  int Initialize(ScriptApplication& app) override;
  StatementStatus Execute(ScriptApplication& app) override;
  // Execute that also answers the variable it declared (null when none).
  StatementStatus ExecuteDeclaring(ScriptApplication& app, Symbol*& declared);
  void Check(ScriptApplication& app) override;
  // Whether the initialiser is the call of name.Constructor.
  bool HasConstructorCall() const { return initializer && initializer->kind == EXPR_CALL; }
  std::string name;
  ExprPtr initializer;  // the bare name, or the call of name.Constructor
  std::unique_ptr<ValueHolder> type;
};

class AssignmentNode : public SyntaxNode {
 public:
  using SyntaxNode::SyntaxNode;
  void Dump(std::string& out, int indent) const override;
  StatementStatus Execute(ScriptApplication& app) override;
  void Check(ScriptApplication& app) override;
  std::string name;
  ExprPtr value;
  // The interpreter's memo of what the name resolved to, valid while the
  // scopes stay as they were (its epoch).
  void* bound_symbol = nullptr;
  std::uint64_t bound_epoch = 0;
};

class IfNode : public SyntaxNode {
 public:
  using SyntaxNode::SyntaxNode;
  int ExitsLoop() const override;
  int ReturnsOnAllPaths() const override;
  void Dump(std::string& out, int indent) const override;
  StatementStatus Execute(ScriptApplication& app) override;
  void Check(ScriptApplication& app) override;
  // The condition's truth; false when it fails or is not an integer.
  bool ConditionTruth(ScriptApplication& app, bool& truth);
  ExprPtr condition;
  NodeList then_part;
  NodeList else_part;
};

class TryNode : public SyntaxNode {
 public:
  using SyntaxNode::SyntaxNode;
  int ExitsLoop() const override;
  int ReturnsOnAllPaths() const override;
  void Dump(std::string& out, int indent) const override;
  StatementStatus Execute(ScriptApplication& app) override;
  void Check(ScriptApplication& app) override;
  NodeList try_part;
  NodeList catch_part;
};

class BreakNode : public SyntaxNode {
 public:
  using SyntaxNode::SyntaxNode;
  int ExitsLoop() const override { return 1; }
  void Dump(std::string& out, int indent) const override;
  StatementStatus Execute(ScriptApplication& app) override;
  void Check(ScriptApplication& app) override;
};

class ReturnNode : public SyntaxNode {
 public:
  using SyntaxNode::SyntaxNode;
  int ExitsLoop() const override { return 1; }
  int ReturnsOnAllPaths() const override { return 1; }
  void Dump(std::string& out, int indent) const override;
  StatementStatus Execute(ScriptApplication& app) override;
  void Check(ScriptApplication& app) override;
  ExprPtr value;  // none for a plain return
};

class ThrowNode : public SyntaxNode {
 public:
  using SyntaxNode::SyntaxNode;
  int ExitsLoop() const override { return 1; }
  int ReturnsOnAllPaths() const override { return 1; }
  void Dump(std::string& out, int indent) const override;
  StatementStatus Execute(ScriptApplication& app) override;
};

class LoopNode : public SyntaxNode {
 public:
  using SyntaxNode::SyntaxNode;
  // A break inside ends this loop, not its parent's.
  int ExitsLoop() const override { return 0; }
  int ReturnsOnAllPaths() const override { return nodelist_ReturnsOnAllPaths(body); }
  void Dump(std::string& out, int indent) const override;
  StatementStatus Execute(ScriptApplication& app) override;
  void Check(ScriptApplication& app) override;
  NodeList body;
};

// What runs a loop's body once: the tree walk of its statements, or their
// compiled form.
class LoopBody {
 public:
  virtual ~LoopBody() = default;
  virtual StatementStatus Run(ScriptApplication& app) = 0;
};

class IterateNode : public SyntaxNode {
 public:
  using SyntaxNode::SyntaxNode;
  void Dump(std::string& out, int indent) const override;
  StatementStatus Execute(ScriptApplication& app) override;
  // Execute with the body run by the given runner.
  StatementStatus ExecuteWith(ScriptApplication& app, LoopBody& runner);
  void Check(ScriptApplication& app) override;
  std::string variable;
  ExprPtr list;
  NodeList body;
};

class ExpressionStatementNode : public SyntaxNode {
 public:
  using SyntaxNode::SyntaxNode;
  void Dump(std::string& out, int indent) const override;
  StatementStatus Execute(ScriptApplication& app) override;
  void Check(ScriptApplication& app) override;
  ExprPtr expression;
};

// An expression tree as readable text: names and calls as written, binary
// operators in parentheses, strings in double quotes.
std::string ExprDumpText(const ExprNode* node);
