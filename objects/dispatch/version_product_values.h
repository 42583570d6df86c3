// The member dispatch of the script classes KVVersion and KVProduct onto
// their bindings: arguments popped, the operation called with a failure
// flag, the result pushed (or the member failed). The members live by group
// in the kv_version_*_dispatch.cpp and kv_product_*_dispatch.cpp files
// (see version_product_calls.h).
#pragma once

class KVProductBinding;
class KVVersionBinding;
class ValueStack;

// The holder's result for the member of that code: 0 failed, 1 a void
// member succeeded, 2 a value was pushed.
int DispatchKVVersion(KVVersionBinding& version, int code, ValueStack& stack);
int DispatchKVProduct(KVProductBinding& product, int code, ValueStack& stack);
