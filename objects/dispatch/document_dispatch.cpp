/*
 * Offers a KVDocument member code to the files, attributes and query groups in that order, and
 * answers 0 when all three decline it.
 */
#include "objects/dispatch/document_dispatch.h"

#include "objects/dispatch/document_calls.h"

int DispatchDocumentMember(KVDocumentBinding& binding, int code, ValueStack& stack) {
  DocumentCall member(binding, code, stack);
  if (const int answer = member.Files(); answer != kOtherDocumentGroup) return answer;
  if (const int answer = member.Attributes(); answer != kOtherDocumentGroup) return answer;
  if (const int answer = member.Query(); answer != kOtherDocumentGroup) return answer;
  return 0;
}
