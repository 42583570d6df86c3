// The members that read and write a document's attributes and the
// attributes of its files.
#include <algorithm>

#include "objects/dispatch/document_calls.h"
#include "objects/dispatch/kv_members.h"

namespace {

// How many String arguments the member's row takes; a StringList argument
// comes off the stack on its own.
std::size_t TextArguments(int code) {
  // The count is taken from the member table, so the number of texts popped follows the declared
  // arguments. A row of three strings and one list gives 3, because std::count passes over the
  // list's type code.
  for (const MemberEntry& row : kvdocument_member::kRows) {
    if (row.code == code) return static_cast<std::size_t>(std::count(row.args, row.args + row.arg_count, TC_STRING));
  }
  return 0;
}

// Expects one of the five file attribute codes: the default branch deletes, so any other code sent
// here would be treated as a deletion. The case labels in DocumentCall::Attributes keep to that.
int FileAttributeMember(KVDocument& document, int code, ValueStack& stack) {
  std::vector<std::string> values;
  // The list lies on top of the stack, above the texts, so it must be popped before them; for the
  // other codes the pop is skipped.
  if (code == kvdocument_member::SetMultiFileAttribute && vstack_PopStringList(stack, values) == 0) return 0;
  std::vector<std::string> args;
  if (obj_PopTexts(stack, TextArguments(code), args) == 0) return 0;
  int flag = 1;
  switch (code) {
    case kvdocument_member::ShowMultiFileAttribute:
      return vstack_PushStringList(stack, document.ShowMultiFileAttribute(args[0], args[1], args[2], flag));
    case kvdocument_member::ShowSingleFileAttribute:
      return vstack_PushString(stack, document.ShowSingleFileAttribute(args[0], args[1], args[2], flag));
    case kvdocument_member::SetSingleFileAttribute:
      // This member needs four texts, args[0] to args[3], where the others use three; the row's
      // count has to match the indexes used here.
      document.SetSingleFileAttribute(args[0], args[1], args[2], args[3], flag);
      return Done(flag);
    case kvdocument_member::SetMultiFileAttribute:
      document.SetMultiFileAttribute(args[0], args[1], args[2], values, flag);
      return Done(flag);
    default:
      document.DeleteFileAttribute(args[0], args[1], args[2], flag);
      return Done(flag);
  }
}

}  // namespace

// Handles the attribute members of a document call. A code that belongs elsewhere returns
// kOtherDocumentGroup before anything is popped, so the arguments are still on the stack for
// whoever handles it.
int DocumentCall::Attributes() {
  switch (code) {
    case kvdocument_member::ShowMultiAttribute:
    case kvdocument_member::ShowSingleAttribute:
    case kvdocument_member::DeleteAttribute: {
      // These three members take a single text each, so one pop serves them all and the code is
      // told apart afterwards.
      if (obj_PopTexts(stack, 1, args) == 0) return 0;
      if (code == kvdocument_member::ShowMultiAttribute)
        return vstack_PushStringList(stack, document.ShowMultiAttribute(args[0], flag));
      if (code == kvdocument_member::ShowSingleAttribute)
        return vstack_PushString(stack, document.ShowSingleAttribute(args[0], flag));
      document.DeleteAttribute(args[0], flag);
      return Done(flag);
    }
    case kvdocument_member::SetSingleAttribute:
      if (obj_PopTexts(stack, 2, args) == 0) return 0;
      document.SetSingleAttribute(args[0], args[1], flag);
      return Done(flag);
    case kvdocument_member::SetMultiAttribute: {
      std::vector<std::string> values;
      // As the list was pushed after the name, it is popped first; if either pop fails, the
      // document stays unchanged.
      if (vstack_PopStringList(stack, values) == 0 || obj_PopTexts(stack, 1, args) == 0) return 0;
      document.SetMultiAttribute(args[0], values, flag);
      return Done(flag);
    }
    case kvdocument_member::ShowMultiFileAttribute:
    case kvdocument_member::ShowSingleFileAttribute:
    case kvdocument_member::SetSingleFileAttribute:
    case kvdocument_member::SetMultiFileAttribute:
    case kvdocument_member::DeleteFileAttribute:
      // The file members use a flag and argument list of their own, not the ones this call holds.
      return FileAttributeMember(document, code, stack);
    default:
      return kOtherDocumentGroup;
  }
}
