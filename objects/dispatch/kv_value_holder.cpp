// The holders of the KV classes: Constructor, IsNull and SetNull, the copy
// rules, the display texts, and the member dispatch onto the bindings.
// Members whose object-model operations are not part of this build fail
// (status 0), as a failed operation does.
#include <memory>
#include <string>
#include <vector>

#include "objects/dispatch/document_dispatch.h"
#include "objects/model/kv_filter.h"
#include "objects/model/kv_handles.h"
#include "objects/model/kv_attribute.h"
#include "objects/model/kv_document.h"
#include "objects/model/kv_product.h"
#include "objects/model/kv_version.h"
#include "objects/dispatch/kv_merge_state.h"
#include "objects/server/kv_server.h"
#include "objects/dispatch/kv_members.h"
#include "objects/dispatch/member_tables.h"
#include "objects/dispatch/object_values.h"
#include "objects/model/query_patterns.h"
#include "objects/dispatch/stack_texts.h"
#include "objects/model/site_matrix.h"
#include "objects/dispatch/version_listings.h"
#include "objects/dispatch/version_product_values.h"
#include "script/values/value_factory.h"
#include "script/values/value_stack.h"

namespace {

// Attribute sets and server links stand for a lock or a connection of
// their own: they are never copied or passed, and must be constructed.
bool IsNoCopyClass(TypeCode code) {
  return code == TC_KVATTRIBUTE || code == TC_KVDOCVERSATTR || code == TC_KVSERVER;
}

class KvValueHolder final : public ObjectValueHolder {
 public:
  explicit KvValueHolder(::TypeCode code) : ObjectValueHolder(ObjectModelMembers(code)), code_(code) {}

  ::TypeCode TypeCode() const override { return code_; }
  std::string TypeName() const override { return std::string(TypeCodeName(code_)); }
  int NeedsConstructor() const override { return IsNoCopyClass(code_) ? 1 : 0; }
  // The check refuses to copy or pass a value of a no-copy class; a copy
  // made without the check is still typed, so that it lands as a null
  // value of the class rather than failing the assignment.
  int CanBeCopied(std::string_view member) const override {
    return member.empty() && !IsNoCopyClass(code_) ? 1 : 0;
  }

  std::unique_ptr<ValueHolder> Copy() const override {
    auto copy = std::make_unique<KvValueHolder>(code_);
    copy->value_ = CopyValue();
    return copy;
  }

  std::string DisplayText() const override { return Text(false); }
  std::string ComparisonText() const override { return Text(true); }

 protected:
  bool Accepts(const ScriptObject& value) const override;
  // The classes without SetNull let only Constructor and IsNull run on a
  // null value: their code 3 is an operation.
  int NullCallableLimit() const override { return HasSetNull() ? 3 : 2; }
  int Dispatch(const MemberEntry& entry, ValueStack& stack) override;

 private:
  bool HasSetNull() const { return !IsNoCopyClass(code_) && code_ != TC_KVQUERY; }
  std::unique_ptr<ScriptObject> CopyValue() const;
  std::string Text(bool for_comparison) const;
  int Construct(ValueStack& stack);
  int CallOperation(const MemberEntry& entry, ValueStack& stack);
  template <class Binding>
  const Binding& Bound() const {
    return static_cast<const Binding&>(*Object());
  }

  ::TypeCode code_;
  // A KVVersion value's comparison results, kept for its listings.
  std::unique_ptr<VersionComparisons> comparisons_;
};

bool KvValueHolder::Accepts(const ScriptObject& value) const {
  switch (code_) {
    case TC_KVALIAS:
      return dynamic_cast<const KVAliasBinding*>(&value) != nullptr;
    case TC_KVATTRIBUTE:
      return dynamic_cast<const KVAttributeBinding*>(&value) != nullptr;
    case TC_KVBRANCH:
      return dynamic_cast<const KVBranchBinding*>(&value) != nullptr;
    case TC_KVDOCUMENT:
      return dynamic_cast<const KVDocumentBinding*>(&value) != nullptr;
    case TC_KVDOCVERS:
      return dynamic_cast<const KVDocVersBinding*>(&value) != nullptr;
    case TC_KVDOCVERSATTR:
      return dynamic_cast<const KVDocVersAttrBinding*>(&value) != nullptr;
    case TC_KVFILTER:
      return dynamic_cast<const KVFilterBinding*>(&value) != nullptr;
    case TC_KVQUERY:
      return dynamic_cast<const QueryPatterns*>(&value) != nullptr;
    case TC_KVPATH:
      return dynamic_cast<const KVPathBinding*>(&value) != nullptr;
    case TC_KVPRODUCT:
      return dynamic_cast<const KVProductBinding*>(&value) != nullptr;
    case TC_KVVERSION:
      return dynamic_cast<const KVVersionBinding*>(&value) != nullptr;
    case TC_KVSERVER:
      return dynamic_cast<const KVServerBinding*>(&value) != nullptr;
    default:
      return false;
  }
}

// A copy is built anew from the held object's names, so it never shares
// state with the original; attribute sets and server links copy as null.
std::unique_ptr<ScriptObject> KvValueHolder::CopyValue() const {
  if (Object() == nullptr) return nullptr;
  MessageSink* sink = GetMessageSink();
  switch (code_) {
    case TC_KVALIAS: {
      const auto& alias = Bound<KVAliasBinding>();
      return std::make_unique<KVAliasBinding>(alias.GetProductName(), alias.GetVersionName(), alias.GetAliasName());
    }
    case TC_KVBRANCH: {
      const auto& branch = Bound<KVBranchBinding>();
      return std::make_unique<KVBranchBinding>(branch.GetProductName(), branch.GetBranchName());
    }
    case TC_KVDOCUMENT: {
      const auto& document = Bound<KVDocumentBinding>();
      return std::make_unique<KVDocumentBinding>(document.GetProductName(), document.GetVersionName(),
                                                 document.GetDocumentName(), sink);
    }
    case TC_KVDOCVERS: {
      const auto& doc_version = Bound<KVDocVersBinding>();
      return std::make_unique<KVDocVersBinding>(doc_version.GetProductName(), doc_version.GetDocumentName(),
                                                doc_version.GetDocVersName(), sink);
    }
    case TC_KVFILTER:
      return Bound<KVFilterBinding>().GetFilter();
    case TC_KVQUERY:
      return Bound<QueryPatterns>().Copy();
    case TC_KVPATH: {
      const auto& path = Bound<KVPathBinding>();
      return std::make_unique<KVPathBinding>(path.GetPathName(), path.GetPathValue());
    }
    case TC_KVPRODUCT: {
      auto copy = std::make_unique<KVProductBinding>(Bound<KVProductBinding>().GetProductName(), sink);
      copy->CopyState(Bound<KVProductBinding>());
      return copy;
    }
    case TC_KVVERSION: {
      const auto& version = Bound<KVVersionBinding>();
      return std::make_unique<KVVersionBinding>(version.GetProductName(), version.GetVersionName(), sink);
    }
    default:
      return nullptr;
  }
}

// Lists compare by the comparison text: a document version is only equal
// to one of the same product.
std::string KvValueHolder::Text(bool for_comparison) const {
  if (Object() == nullptr) return {};
  switch (code_) {
    case TC_KVALIAS:
      return Bound<KVAliasBinding>().GetAliasName();
    case TC_KVBRANCH:
      return Bound<KVBranchBinding>().GetBranchName();
    case TC_KVPATH:
      return Bound<KVPathBinding>().GetPathValue();
    case TC_KVDOCUMENT:
      return Bound<KVDocumentBinding>().GetDocumentName();
    case TC_KVVERSION:
      return Bound<KVVersionBinding>().GetVersionName();
    case TC_KVPRODUCT:
      return Bound<KVProductBinding>().GetProductName();
    case TC_KVDOCVERS: {
      const auto& doc_version = Bound<KVDocVersBinding>();
      std::string text = doc_version.GetDocumentName() + ";" + doc_version.GetDocVersName();
      return for_comparison ? "(" + doc_version.GetProductName() + ")" + text : text;
    }
    default:
      return {};
  }
}

int KvValueHolder::Construct(ValueStack& stack) {
  ReleaseValue();
  std::vector<std::string> args;
  MessageSink* sink = GetMessageSink();
  std::unique_ptr<ScriptObject> value;
  switch (code_) {
    case TC_KVALIAS:
      if (obj_PopTexts(stack, 3, args) == 0) return 0;
      value = std::make_unique<KVAliasBinding>(args[0], args[1], args[2]);
      break;
    case TC_KVATTRIBUTE:
      value = std::make_unique<KVAttributeBinding>(sink);
      break;
    case TC_KVBRANCH:
      if (obj_PopTexts(stack, 2, args) == 0) return 0;
      value = std::make_unique<KVBranchBinding>(args[0], args[1]);
      break;
    case TC_KVDOCUMENT:
      if (obj_PopTexts(stack, 3, args) == 0) return 0;
      value = std::make_unique<KVDocumentBinding>(args[0], args[1], args[2], sink);
      break;
    case TC_KVDOCVERS:
      if (obj_PopTexts(stack, 3, args) == 0) return 0;
      value = std::make_unique<KVDocVersBinding>(args[0], args[1], args[2], sink);
      break;
    case TC_KVDOCVERSATTR:
      value = std::make_unique<KVDocVersAttrBinding>(sink);
      break;
    case TC_KVFILTER:
      if (obj_PopTexts(stack, 1, args) == 0) return 0;
      value = std::make_unique<KVFilterBinding>(args[0]);
      break;
    case TC_KVQUERY:
      value = std::make_unique<QueryPatterns>();
      break;
    case TC_KVPATH:
      if (obj_PopTexts(stack, 2, args) == 0) return 0;
      value = std::make_unique<KVPathBinding>(args[0], args[1]);
      break;
    case TC_KVPRODUCT:
      if (obj_PopTexts(stack, 1, args) == 0) return 0;
      value = std::make_unique<KVProductBinding>(args[0], sink);
      break;
    case TC_KVVERSION:
      if (obj_PopTexts(stack, 2, args) == 0) return 0;
      value = std::make_unique<KVVersionBinding>(args[0], args[1], sink);
      break;
    case TC_KVSERVER:
      if (obj_PopTexts(stack, 1, args) == 0) return 0;
      value = std::make_unique<KVServerBinding>(args[0], sink);
      break;
    default:
      return 0;
  }
  return SetObject(std::move(value));
}

int KvValueHolder::Dispatch(const MemberEntry& entry, ValueStack& stack) {
  if (entry.code == object_member::Constructor) return Construct(stack);
  if (entry.code == object_member::IsNull || (entry.code == object_member::SetNull && HasSetNull()))
    return ObjectValueHolder::Dispatch(entry, stack);
  return CallOperation(entry, stack);
}

// The members served here: the name getters, which read the names the
// value was built from and cannot fail, the filter's Add and the query's
// patterns. Every other member belongs to an operation of the object
// model that this build does not hold, and fails.
int KvValueHolder::CallOperation(const MemberEntry& entry, ValueStack& stack) {
  std::vector<std::string> args;
  switch (code_) {
    case TC_KVFILTER:
      if (entry.code != kvfilter_member::Add || obj_PopTexts(stack, 2, args) == 0) return 0;
      static_cast<KVFilterBinding&>(*Object()).Add(args[0], args[1]);
      return 1;
    case TC_KVALIAS: {
      const auto& alias = Bound<KVAliasBinding>();
      if (entry.code == kvalias_member::GetProductName) return vstack_PushString(stack, alias.GetProductName());
      if (entry.code == kvalias_member::GetVersionName) return vstack_PushString(stack, alias.GetVersionName());
      if (entry.code == kvalias_member::GetAliasName) return vstack_PushString(stack, alias.GetAliasName());
      return 0;
    }
    case TC_KVBRANCH: {
      const auto& branch = Bound<KVBranchBinding>();
      if (entry.code == kvbranch_member::GetProductName) return vstack_PushString(stack, branch.GetProductName());
      if (entry.code == kvbranch_member::GetBranchName) return vstack_PushString(stack, branch.GetBranchName());
      return 0;
    }
    case TC_KVPATH: {
      const auto& path = Bound<KVPathBinding>();
      if (entry.code == kvpath_member::GetPathName) return vstack_PushString(stack, path.GetPathName());
      if (entry.code == kvpath_member::GetPathValue) return vstack_PushString(stack, path.GetPathValue());
      return 0;
    }
    case TC_KVDOCUMENT:
      return DispatchDocumentMember(static_cast<KVDocumentBinding&>(*Object()), entry.code, stack);
    case TC_KVDOCVERS:
      return DispatchDocVersMember(static_cast<KVDocVersBinding&>(*Object()), entry.code, stack);
    case TC_KVATTRIBUTE:
      return DispatchAttributeMember(static_cast<KVAttributeBinding&>(*Object()), entry.code, stack);
    case TC_KVDOCVERSATTR:
      return DispatchDocVersAttrMember(static_cast<KVDocVersAttrBinding&>(*Object()), entry.code, stack);
    case TC_KVVERSION: {
      // The comparison listings keep their caches with the value; every
      // other member is the version's own.
      auto& version = static_cast<KVVersionBinding&>(*Object());
      if (int listed = DispatchVersionListing(version, comparisons_, entry.code, stack); listed >= 0) return listed;
      return DispatchKVVersion(version, entry.code, stack);
    }
    case TC_KVPRODUCT:
      return DispatchKVProduct(static_cast<KVProductBinding&>(*Object()), entry.code, stack);
    case TC_KVSERVER:
      return DispatchServerMember(*static_cast<KVServerBinding&>(*Object()).Server(), entry, stack);
    case TC_KVQUERY: {
      auto& query = static_cast<QueryPatterns&>(*Object());
      if (entry.code >= kvquery_member::SetProductPattern && entry.code <= kvquery_member::SetStringPattern) {
        if (obj_PopTexts(stack, 1, args) == 0) return 0;
        if (entry.code == kvquery_member::SetProductPattern) query.SetProductPattern(args[0]);
        if (entry.code == kvquery_member::SetVersionPattern) query.SetVersionPattern(args[0]);
        if (entry.code == kvquery_member::SetDocumentPattern) query.SetDocumentPattern(args[0]);
        if (entry.code == kvquery_member::SetStringPattern) query.SetStringPattern(args[0]);
        return 1;
      }
      if (entry.code == kvquery_member::AddGlobalAttrCondition ||
          entry.code == kvquery_member::AddVersionAttrCondition) {
        if (obj_PopTexts(stack, 3, args) == 0) return 0;
        int result = entry.code == kvquery_member::AddGlobalAttrCondition
                         ? query.AddGlobalAttrCondition(args[0], args[1], args[2])
                         : query.AddVersionAttrCondition(args[0], args[1], args[2]);
        return result == 0 ? 1 : 0;
      }
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace

std::unique_ptr<ValueHolder> CreateKvValueHolder(TypeCode code) {
  if (IsKvType(code) == 0) return nullptr;
  return std::make_unique<KvValueHolder>(code);
}

void InstallObjectModelValues() {
  SetKvHolderFactory(CreateKvValueHolder);
  SetSvHolderFactory(CreateSvValueHolder);
  SetMergeStateFactory(MakeKVMergeState);
  InstallSiteMatrixBuiltins();
}
