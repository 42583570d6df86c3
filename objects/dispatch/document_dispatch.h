// The member dispatch of the script classes KVDocument, KVDocVers,
// KVAttribute and KVDocVersAttr: the arguments come off the value stack
// (the last one on top), the object-model operation runs, and its result is
// pushed. A void member answers 1 on success and 0 on failure; a member
// with a result pushes it, or answers 0 when the operation failed, unless
// the member pushes an answer whatever happened. A KVDocument's members live
// by group in the document_*_dispatch.cpp files (see document_calls.h), the
// others in docvers_dispatch.cpp and attribute_dispatch.cpp.
#pragma once

class KVAttributeBinding;
class KVDocumentBinding;
class KVDocVersAttrBinding;
class KVDocVersBinding;
class ValueStack;

int DispatchDocumentMember(KVDocumentBinding& binding, int code, ValueStack& stack);
int DispatchDocVersMember(KVDocVersBinding& binding, int code, ValueStack& stack);
int DispatchAttributeMember(KVAttributeBinding& binding, int code, ValueStack& stack);
int DispatchDocVersAttrMember(KVDocVersAttrBinding& binding, int code, ValueStack& stack);
