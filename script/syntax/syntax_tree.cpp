/*
 * Renders a syntax tree as indented text and answers two questions about statements: whether they
 * can leave the enclosing loop and whether they return on every path. All three walks recurse
 * through the nodelist_ functions, which call a virtual method on the nodes of a list; nodes with
 * nested parts call back into them, one indent level deeper when dumping. Expressions are separate
 * trees that ExprDumpText folds into the single line of their statement. Nothing here changes the
 * tree, and dump text is appended to the caller's string.
 */
#include "script/syntax/syntax_tree.h"

#include "base/text/message.h"

namespace {

// Two spaces per level, so indent 2 starts the text at column 4. The indent must not be negative:
// the cast to an unsigned size would turn it into a huge count.
void DumpLine(std::string& out, int indent, const std::string& text) {
  out.append(static_cast<std::size_t>(indent) * 2, ' ');
  out += text;
  out += '\n';
}

std::string TypeText(const std::unique_ptr<ValueHolder>& type) {
  return type != nullptr ? type->TypeName() : std::string("?");
}

// Subtract and negate share "-", add and plus share "+"; in a dump only the missing left operand
// tells them apart.
const char* OperatorText(int op) {
  switch (op) {
    case OP_ADD: return "+";
    case OP_SUBTRACT: return "-";
    case OP_MULTIPLY: return "*";
    case OP_DIVIDE: return "/";
    case OP_INTDIVIDE: return "DIV";
    case OP_MODULO: return "MOD";
    case OP_NEGATE: return "-";
    case OP_PLUS: return "+";
    case OP_AND: return "&&";
    case OP_OR: return "||";
    case OP_NOT: return "!";
    case OP_EQUAL: return "==";
    case OP_NOTEQUAL: return "!=";
    case OP_GREATER: return ">";
    case OP_GREATEREQUAL: return ">=";
    case OP_LESS: return "<";
    case OP_LESSEQUAL: return "<=";
    default: return "?";
  }
}

}  // namespace

std::string ExprDumpText(const ExprNode* node) {
  // No expression gives empty text, so a variable without an initialiser still dumps, with nothing
  // after "init".
  if (node == nullptr) return {};
  switch (node->kind) {
    case EXPR_OPERATOR:
      // A unary operator keeps its operand on the right and has no left. It adds no parentheses of
      // its own: negating a sum gives -(a + b), where the pair comes from the sum.
      if (node->left == nullptr) {
        return std::string(OperatorText(node->op)) + ExprDumpText(node->right.get());
      }
      // Parentheses around each binary operation show the grouping the parser chose: a + b * c
      // comes out as (a + (b * c)).
      return "(" + ExprDumpText(node->left.get()) + " " + OperatorText(node->op) + " " +
             ExprDumpText(node->right.get()) + ")";
    case EXPR_INTEGER:
      return std::to_string(node->integer);
    case EXPR_FLOAT:
      // %g keeps six significant digits, which hides the widening to double: 0.1F prints as 0.1,
      // not 0.100000001. Close values can therefore dump alike.
      return msg_Format("%g", static_cast<double>(node->real));
    case EXPR_STRING:
      // The stored text goes in as it is; inner quotes are not doubled as they are in script
      // source.
      return "\"" + node->text + "\"";
    case EXPR_BOOLEAN:
      return node->integer != 0 ? "TRUE" : "FALSE";
    case EXPR_NAME:
      return node->text;
    case EXPR_CALL:
    case EXPR_INDEXED: {
      std::string out = node->text + (node->kind == EXPR_CALL ? "(" : "[");
      for (std::size_t i = 0; i < node->arguments.size(); ++i) {
        if (i > 0) out += ", ";
        out += ExprDumpText(node->arguments[i].get());
      }
      return out + (node->kind == EXPR_CALL ? ")" : "]");
    }
    default:
      return "?";
  }
}

// One node that may leave the loop is enough, even if it sits in a single branch. An empty list
// answers 0.
int nodelist_ExitsLoop(const NodeList& list) {
  for (const auto& node : list) {
    if (node->ExitsLoop() == 1) return 1;
  }
  return 0;
}

// Statements run in order, so one that returns on all its paths settles it for the whole list,
// whatever follows. An empty list answers 0.
int nodelist_ReturnsOnAllPaths(const NodeList& list) {
  for (const auto& node : list) {
    if (node->ReturnsOnAllPaths() == 1) return 1;
  }
  return 0;
}

std::string nodelist_Dump(const NodeList& list, int indent) {
  std::string out;
  for (const auto& node : list) node->Dump(out, indent);
  return out;
}

void ProgramNode::Dump(std::string& out, int indent) const {
  DumpLine(out, indent, "Program");
  out += nodelist_Dump(declarations, indent + 1);
}

void ClassNode::Dump(std::string& out, int indent) const {
  DumpLine(out, indent, msg_Format("%d: Class %s", Line(), name));
  out += nodelist_Dump(members, indent + 1);
}

void FunctionNode::Dump(std::string& out, int indent) const {
  std::string parameters_text;
  for (const ParameterDecl& parameter : parameters) {
    if (!parameters_text.empty()) parameters_text += ", ";
    parameters_text += TypeText(parameter.type);
    // A parameter without a name shows its type alone.
    if (!parameter.name.empty()) parameters_text += " " + parameter.name;
  }
  DumpLine(out, indent,
       msg_Format("%d: Function %s %s(%s)", Line(), TypeText(return_type), name,
                  parameters_text));
  out += nodelist_Dump(body, indent + 1);
}

void ConstantNode::Dump(std::string& out, int indent) const {
  DumpLine(out, indent,
       msg_Format("%d: Constant %s %s = %s", Line(), TypeText(type), name,
                  ExprDumpText(value.get())));
}

void VariableNode::Dump(std::string& out, int indent) const {
  DumpLine(out, indent,
       msg_Format("%d: Variable %s %s init %s", Line(), TypeText(type), name,
                  ExprDumpText(initializer.get())));
}

void AssignmentNode::Dump(std::string& out, int indent) const {
  DumpLine(out, indent,
       msg_Format("%d: Assign %s = %s", Line(), name, ExprDumpText(value.get())));
}

int IfNode::ExitsLoop() const {
  return nodelist_ExitsLoop(then_part) == 1 || nodelist_ExitsLoop(else_part) == 1 ? 1 : 0;
}

// Both parts must return. A missing else is an empty list, which answers 0, so an if without else
// does not count as returning.
int IfNode::ReturnsOnAllPaths() const {
  return nodelist_ReturnsOnAllPaths(then_part) == 1 && nodelist_ReturnsOnAllPaths(else_part) == 1
             ? 1
             : 0;
}

void IfNode::Dump(std::string& out, int indent) const {
  DumpLine(out, indent, msg_Format("%d: If %s", Line(), ExprDumpText(condition.get())));
  out += nodelist_Dump(then_part, indent + 1);
  // An empty else block and no else at all dump the same.
  if (!else_part.empty()) {
    DumpLine(out, indent, "Else");
    out += nodelist_Dump(else_part, indent + 1);
  }
}

int TryNode::ExitsLoop() const {
  return nodelist_ExitsLoop(try_part) == 1 || nodelist_ExitsLoop(catch_part) == 1 ? 1 : 0;
}

// Both parts must return, because a failure in the try part can hand control to the catch part at
// any statement. An empty catch part therefore makes the answer 0.
int TryNode::ReturnsOnAllPaths() const {
  return nodelist_ReturnsOnAllPaths(try_part) == 1 &&
                 nodelist_ReturnsOnAllPaths(catch_part) == 1
             ? 1
             : 0;
}

void TryNode::Dump(std::string& out, int indent) const {
  DumpLine(out, indent, msg_Format("%d: Try", Line()));
  out += nodelist_Dump(try_part, indent + 1);
  if (!catch_part.empty()) {
    DumpLine(out, indent, "Catch");
    out += nodelist_Dump(catch_part, indent + 1);
  }
}

void BreakNode::Dump(std::string& out, int indent) const {
  DumpLine(out, indent, msg_Format("%d: Break", Line()));
}

void ReturnNode::Dump(std::string& out, int indent) const {
  // A plain return holds no value; the separate format avoids a trailing space.
  DumpLine(out, indent,
       value != nullptr ? msg_Format("%d: Return %s", Line(), ExprDumpText(value.get()))
                        : msg_Format("%d: Return", Line()));
}

void ThrowNode::Dump(std::string& out, int indent) const {
  DumpLine(out, indent, msg_Format("%d: Throw", Line()));
}

void LoopNode::Dump(std::string& out, int indent) const {
  DumpLine(out, indent, msg_Format("%d: Loop", Line()));
  out += nodelist_Dump(body, indent + 1);
}

void IterateNode::Dump(std::string& out, int indent) const {
  DumpLine(out, indent,
       msg_Format("%d: Iterate %s in %s", Line(), variable,
                  ExprDumpText(list.get())));
  out += nodelist_Dump(body, indent + 1);
}

void ExpressionStatementNode::Dump(std::string& out, int indent) const {
  DumpLine(out, indent,
       msg_Format("%d: Expression %s", Line(), ExprDumpText(expression.get())));
}
