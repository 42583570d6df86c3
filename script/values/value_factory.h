// The type factory and the two process-wide pointers of the value layer.
//
// CreateValueHolder makes an empty holder for any type code 1 to 42. The
// basic codes 1 to 23 are made here; the natives behind CacheItem,
// Directory, File, MergeState and StringTree, and the KV and SV classes,
// live in layers above this one, which install their factories at start-up.
// Until a factory is installed the natives are placeholders that answer
// IsNull and SetNull and fail every other member, and the KV and SV codes
// give null.
#pragma once

#include <memory>

#include "script/values/value_holder.h"

class SvValueProvider;  // implements the SV classes (graphical client)
class MessageSink;      // the application's sink (script application)

// null for a code outside 1 to 42 (and for KV/SV codes without a factory).
std::unique_ptr<ValueHolder> CreateValueHolder(TypeCode code);
// The holder a declaration keeps as its type: CreateValueHolder, or, for a
// KV or SV class whose factory is not installed (a compile without the
// object model), a holder that only names its type. null outside 1 to 42.
std::unique_ptr<ValueHolder> CreateDeclaredTypeHolder(TypeCode code);
// Codes 1 to 23; null for any other code.
std::unique_ptr<ValueHolder> CreateBasicValueHolder(TypeCode code);

using HolderFactory = std::unique_ptr<ValueHolder> (*)(TypeCode code);
// Installs the factory of one native type (1, 3, 4, 7 or 9) or of the KV
// (24-35) and SV (36-42) classes; each answers the previous factory.
HolderFactory SetNativeHolderFactory(TypeCode code, HolderFactory factory);
HolderFactory SetKvHolderFactory(HolderFactory factory);
HolderFactory SetSvHolderFactory(HolderFactory factory);

// Each setter installs and answers the previous pointer.
SvValueProvider* SetSvProvider(SvValueProvider* provider);
SvValueProvider* GetSvProvider();
MessageSink* SetMessageSink(MessageSink* sink);
MessageSink* GetMessageSink();

// Forgets every installed factory and pointer; for tests.
void ValueFactory_ResetForTests();
