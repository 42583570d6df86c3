// The members that read a document: its names, state, owner, time and
// relatives.
#include "objects/dispatch/document_calls.h"
#include "objects/dispatch/kv_members.h"

// Members that can fail run first and push only when the flag came back 0; otherwise they answer 0
// and leave no result on the stack.
int DocumentCall::Query() {
  switch (code) {
    case kvdocument_member::ShowFilespec: {
      std::string text = document.ShowFilespec(flag);
      return PushText(stack, text, flag);
    }
    case kvdocument_member::ShowIdentity: {
      std::string text = document.ShowIdentity(flag);
      return PushText(stack, text, flag);
    }
    case kvdocument_member::GetProductName:
      // The three names come from the binding rather than the document, and have no flag to test.
      return vstack_PushString(stack, binding.GetProductName());
    case kvdocument_member::GetVersionName:
      return vstack_PushString(stack, binding.GetVersionName());
    case kvdocument_member::GetDocumentName:
      return vstack_PushString(stack, binding.GetDocumentName());
    case kvdocument_member::GetDocVersName: {
      std::string text = document.GetDocVersName(flag);
      return PushText(stack, text, flag);
    }
    case kvdocument_member::Exists:
      // The flag is passed but not tested, so a value is pushed even when the look-up reports a
      // failure.
      return vstack_PushInt(stack, document.Exists(flag));
    case kvdocument_member::ExistOnDisk:
      return vstack_PushInt(stack, document.ExistOnDisk());
    case kvdocument_member::IsWorking: {
      const int working = document.IsWorking(flag);
      return PushInt(stack, working, flag);
    }
    case kvdocument_member::IsLocked:
    case kvdocument_member::ShowLockedBy: {
      std::string user;
      const int locked = document.IsLocked(user, flag);
      if (flag != 0) return 0;
      // One look-up serves both members. With locked at 0, IsLocked pushes 0 and ShowLockedBy
      // pushes an empty text; the user name is used only when locked is exactly 1.
      return code == kvdocument_member::IsLocked ? vstack_PushInt(stack, locked)
                                                 : vstack_PushString(stack, locked == 1 ? user : "");
    }
    case kvdocument_member::IsLockedByMe: {
      const int mine = document.IsLockedByMe(flag);
      return PushInt(stack, mine, flag);
    }
    case kvdocument_member::ShowOwner: {
      std::string owner = document.ShowOwner(flag);
      return PushText(stack, owner, flag);
    }
    case kvdocument_member::IsOwner:
    case kvdocument_member::HasModifyAccess: {
      // Both members get the same answer: modify access is judged here by ownership alone.
      const int owner = document.IsOwner(flag);
      return PushInt(stack, owner, flag);
    }
    case kvdocument_member::GetMTime: {
      const auto time = document.GetMTime(flag);
      return PushInt(stack, static_cast<int>(time), flag);
    }
    case kvdocument_member::IsAttributeFile: {
      const int attribute = binding.IsAttributeFile(flag);
      return PushInt(stack, attribute, flag);
    }
    case kvdocument_member::IsEqual: {
      auto other = PopBinding<KVDocumentBinding>(stack, TC_KVDOCUMENT);
      if (other == nullptr) return 0;
      const int result = document.IsEqual(*other->Document(), flag);
      // The comparison gives 0 for equal, so its result is turned round for the script: 0 becomes
      // 1, while 1 or -1 becomes 0. A failed comparison pushes nothing and so cannot pass for a
      // difference.
      return PushInt(stack, result == 0 ? 1 : 0, flag);
    }
    case kvdocument_member::ShowParents: {
      BindingList list = document.ShowParents(flag);
      // The list is moved into the push, and only on success. The two type codes name the list and
      // its elements and must be changed together.
      return flag == 0 ? vstack_PushObjectList(stack, std::move(list), TC_KVVERSIONLIST, TC_KVVERSION) : 0;
    }
    case kvdocument_member::ShowAllDocVers: {
      BindingList list = document.ShowAllDocVers(flag);
      return flag == 0 ? vstack_PushObjectList(stack, std::move(list), TC_KVDOCVERSLIST, TC_KVDOCVERS) : 0;
    }
    default:
      // This is the last group asked, so a code declined here makes the dispatcher answer 0.
      return kOtherDocumentGroup;
  }
}
