// The holders of the File and Directory object types.
#include "script/values/native_holder.h"
#include "script/values/native_members.h"
#include "script/values/script_directory.h"
#include "script/values/script_file.h"

namespace {

// Connects the script type File to ScriptFile: a member code selects the call, arguments are
// popped from the stack and results pushed onto it. A return of 0 means that the member failed,
// for instance because its argument could not be popped.
class FileHolder final : public NativeHolder<ScriptFile, TC_FILE> {
 public:
  std::unique_ptr<ValueHolder> Copy() const override {
    auto copy = std::make_unique<FileHolder>();
    // The copy gets its own ScriptFile, built from the name alone, so the two holders share no
    // object. A holder without a value is copied as one without a value.
    if (value_ != nullptr) copy->value_ = std::make_unique<ScriptFile>(Get().Name());
    return copy;
  }

 protected:
  int Dispatch(const MemberEntry& entry, ValueStack& stack) override {
    std::vector<std::string> lines;
    switch (entry.code) {
      case file_member::Constructor:
        // Takes the holder's pointer itself instead of going through Get(), because construction
        // is what puts an object there.
        return ConstructFromText<ScriptFile>(value_, stack);
      case file_member::Write:
        // The lines are popped before the file is touched, so a bad argument leaves it unwritten.
        // Append keeps the same order.
        return vstack_PopStringList(stack, lines) != 0 ? Status(Get().Write(lines)) : 0;
      case file_member::Append:
        return vstack_PopStringList(stack, lines) != 0 ? Status(Get().Append(lines)) : 0;
      case file_member::Read:
        // Read answers 0 on success, the reverse of what Dispatch returns, hence the comparison.
        // After a failed read nothing is pushed.
        return Get().Read(lines) == 0 ? PushTexts(stack, lines) : 0;
      case file_member::Exists:
        return vstack_PushInt(stack, Get().Exists());
      case file_member::Remove:
        return Status(Get().Remove());
      case file_member::GetFilespec:
        return vstack_PushString(stack, Get().GetFilespec());
      case file_member::IsValid:
        return vstack_PushInt(stack, Get().IsValid());
      case file_member::IsKVFile:
        return vstack_PushInt(stack, Get().IsKVFile());
      case file_member::IsOrvaR6File:
        return vstack_PushInt(stack, Get().IsOrvaR6File());
      case file_member::GetName:
        return vstack_PushString(stack, Get().GetName());
      case file_member::GetType:
        return vstack_PushString(stack, Get().GetType());
      case file_member::GetDirectory:
        return vstack_PushString(stack, Get().GetDirectory());
      case file_member::GetDevice:
        return vstack_PushString(stack, Get().GetDevice());
      case file_member::GetRoot:
        return vstack_PushString(stack, Get().GetRoot());
      case file_member::GetNode:
        // GetNode: no part of a name on this system is a node.
        return 0;
      case file_member::GetProduct:
        return vstack_PushString(stack, Get().GetProduct());
      case file_member::GetVersion:
        return vstack_PushString(stack, Get().GetVersion());
      case file_member::GetFileVersion:
        return vstack_PushString(stack, Get().GetFileVersion());
      case file_member::GetFormat:
        return vstack_PushString(stack, Get().GetFormat());
      case file_member::CopyToMe:
        return CopyToMe(stack);
      // The outcome travels in failed, apart from the time, so a time of 0 is still pushed as a
      // valid result. The braces are required: without them the later default label would jump
      // past the initialised locals.
      case file_member::GetMTime: {
        int failed = 0;
        std::int64_t time = Get().GetMTime(failed);
        return failed == 0 ? vstack_PushInt(stack, static_cast<std::int32_t>(time)) : 0;
      }
      default:
        // Codes without a case here go to the general object holder, so members common to all
        // objects need no entry in this switch.
        return ObjectValueHolder::Dispatch(entry, stack);
    }
  }

 private:
  int CopyToMe(ValueStack& stack) {
    // Owns the popped argument until the call returns; file below merely points into it and must
    // not be kept.
    std::unique_ptr<ScriptObject> other;
    if (vstack_PopObject(stack, TC_FILE, other) == 0) return 0;
    // The cast yields null both for a null object and for one of another class, so a single test
    // covers the two before the dereference.
    auto* file = dynamic_cast<ScriptFile*>(other.get());
    return file != nullptr ? Status(Get().CopyToMe(*file)) : 0;
  }
};

// The same scheme for Directory: results go through the stack, and 0 reports failure.
class DirectoryHolder final : public NativeHolder<ScriptDirectory, TC_DIRECTORY> {
 public:
  std::unique_ptr<ValueHolder> Copy() const override {
    auto copy = std::make_unique<DirectoryHolder>();
    // Rebuilds the directory from its filespec, where FileHolder uses the name; again the copy
    // owns a separate object.
    if (value_ != nullptr) copy->value_ = std::make_unique<ScriptDirectory>(Get().GetFilespec());
    return copy;
  }

 protected:
  int Dispatch(const MemberEntry& entry, ValueStack& stack) override {
    // Shared by the cases below: text receives a popped argument, out and list receive what the
    // directory answers.
    std::string text;
    std::string out;
    std::vector<std::string> list;
    switch (entry.code) {
      case directory_member::Constructor:
        return ConstructFromText<ScriptDirectory>(value_, stack);
      case directory_member::Create:
        return Status(Get().Create());
      case directory_member::Remove:
        return Status(Get().Remove());
      case directory_member::Exists:
        return vstack_PushInt(stack, Get().Exists());
      case directory_member::IsValid:
        return vstack_PushInt(stack, Get().IsValid());
      case directory_member::GetFilespec:
        return vstack_PushString(stack, Get().GetFilespec());
      case directory_member::BaptizeSubDir:
        if (vstack_PopString(stack, text) == 0) return 0;
        // BaptizeSubDir returns 0 on success and delivers the name through out, so out is pushed
        // only in that case. BaptizeFile and ShowProducts follow the same rule.
        return Get().BaptizeSubDir(text, out) == 0 ? vstack_PushString(stack, out) : 0;
      case directory_member::BaptizeFile:
        if (vstack_PopString(stack, text) == 0) return 0;
        return Get().BaptizeFile(text, out) == 0 ? vstack_PushString(stack, out) : 0;
      case directory_member::ShowProducts:
        return Get().ShowProducts(list) == 0 ? PushTexts(stack, list) : 0;
      default:
        return ObjectValueHolder::Dispatch(entry, stack);
    }
  }
};

}  // namespace

// The holder classes are local to this file, so other code creates them through these two
// functions and handles them as ValueHolder.
std::unique_ptr<ValueHolder> MakeFileHolder() { return std::make_unique<FileHolder>(); }
std::unique_ptr<ValueHolder> MakeDirectoryHolder() { return std::make_unique<DirectoryHolder>(); }
