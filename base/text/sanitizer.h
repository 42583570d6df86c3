// Whether this build runs under the address sanitizer. gcc says so with
// __SANITIZE_ADDRESS__, clang only through __has_feature; code that must
// behave differently there (pools that hand every block out on its own, so
// that a use after free is caught; tests that race many processes) asks
// KV_ADDRESS_SANITIZER instead.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ADDRESS_SANITIZER 1
#endif
#endif
