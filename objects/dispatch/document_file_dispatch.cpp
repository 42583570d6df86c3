// The members that move a document's file and change its life: links and
// copies (filtered too), reads and writes of its text, creation, delete,
// locks, release and update.
#include "objects/dispatch/document_calls.h"
#include "objects/model/kv_filter.h"
#include "objects/dispatch/kv_members.h"

namespace {

// The filter argument: null stands for no filter, which the copy refuses.
const TextFilter* FilterOf(const KVFilterBinding* filter) {
  return filter != nullptr ? &filter->Filter().Filter() : nullptr;
}

// The filter is popped before the file name because the last argument lies on top. Both are popped
// before either is tested, so a null filter still takes the file name off the stack. Any code but
// FilterToFile runs FilterFromFile, so the caller must pass only these two.
int FilterCopy(KVDocument& document, int code, ValueStack& stack) {
  auto filter = PopBinding<KVFilterBinding>(stack, TC_KVFILTER);
  std::vector<std::string> args;
  if (obj_PopTexts(stack, 1, args) == 0 || filter == nullptr) return 0;
  int flag = 1;
  if (code == kvdocument_member::FilterToFile) {
    document.FilterToFile(args[0], FilterOf(filter.get()), flag);
  } else {
    document.FilterFromFile(args[0], FilterOf(filter.get()), flag);
  }
  return Done(flag);
}

// Delete and UnUpdate of a document this user has locked unlock it first.
int UnlockedFirst(KVDocument& document, void (KVDocument::*operation)(int&)) {
  // Starting at 1 makes an operation that never sets the flag count as failed; only 0 is success.
  int flag = 1;
  const int mine = document.IsLockedByMe(flag);
  if (flag != 0) return 0;
  // Only an answer of 1 unlocks. For any other answer the lock is left alone and the operation
  // itself decides what to do with the document.
  if (mine == 1) {
    document.UnLock(flag);
    if (flag != 0) return 0;
  }
  (document.*operation)(flag);
  return Done(flag);
}

}  // namespace

int DocumentCall::Files() {
  switch (code) {
    case kvdocument_member::LinkToFile:
    case kvdocument_member::CopyToFile:
    case kvdocument_member::CopyFromFile:
    case kvdocument_member::Get:
    case kvdocument_member::Put:
    case kvdocument_member::Restore: {
      // The six members share one text argument, so it is popped once here; if that fails, the
      // document is not touched.
      if (obj_PopTexts(stack, 1, args) == 0) return 0;
      if (code == kvdocument_member::LinkToFile) document.LinkToFile(args[0], flag);
      if (code == kvdocument_member::CopyToFile) document.CopyToFile(args[0], flag);
      if (code == kvdocument_member::CopyFromFile) document.CopyFromFile(args[0], flag);
      if (code == kvdocument_member::Get) {
        // The text goes into a local first because PushText takes the flag by value: with the call
        // nested in its argument list, the flag could be read while still 1.
        std::string first = document.Get(args[0], flag);
        return PushText(stack, first, flag);
      }
      if (code == kvdocument_member::Put) document.Put(args[0], flag);
      if (code == kvdocument_member::Restore) document.Restore(args[0], flag);
      return Done(flag);
    }
    case kvdocument_member::FilterToFile:
    case kvdocument_member::FilterFromFile:
      return FilterCopy(document, code, stack);
    case kvdocument_member::Copy: {
      auto source = PopBinding<KVDocumentBinding>(stack, TC_KVDOCUMENT);
      if (source == nullptr) return 0;
      // The popped binding is held by source until the case returns, so the document borrowed from
      // it outlasts the copy.
      document.Copy(*source->Document(), flag);
      return Done(flag);
    }
    case kvdocument_member::Create:
      document.Create(flag);
      return Done(flag);
    case kvdocument_member::Delete:
      return UnlockedFirst(document, &KVDocument::Delete);
    case kvdocument_member::Lock:
      document.Lock(flag);
      return Done(flag);
    case kvdocument_member::UnLock:
      document.UnLock(flag);
      return Done(flag);
    case kvdocument_member::Release:
      document.Release(flag);
      return Done(flag);
    case kvdocument_member::Update:
      document.Update(flag);
      return Done(flag);
    case kvdocument_member::UnUpdate:
      return UnlockedFirst(document, &KVDocument::UnUpdate);
    default:
      // Nothing has been popped on this path, so the next group finds the arguments still in
      // place.
      return kOtherDocumentGroup;
  }
}
