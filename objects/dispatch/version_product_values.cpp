/*
 * Serves a member call on a version or product value by offering it to the member groups in turn.
 * A group that does not know the code answers kOtherGroup and the next is tried; the first other
 * answer, a failure included, is final.
 */
#include "objects/dispatch/version_product_values.h"

#include "objects/dispatch/version_product_calls.h"

int DispatchKVVersion(KVVersionBinding& binding, int code, ValueStack& stack) {
  VersionCall member(binding, code, stack);
  if (const int answer = member.Change(); answer != kOtherGroup) return answer;
  if (const int answer = member.Query(); answer != kOtherGroup) return answer;
  // The directory, difference and merge listings are answered before.
  return 0;
}

int DispatchKVProduct(KVProductBinding& binding, int code, ValueStack& stack) {
  ProductCall member(binding, code, stack);
  if (const int answer = member.Change(); answer != kOtherGroup) return answer;
  if (const int answer = member.Query(); answer != kOtherGroup) return answer;
  if (const int answer = member.Sites(); answer != kOtherGroup) return answer;
  return 0;
}
