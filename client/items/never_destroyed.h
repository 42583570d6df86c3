// A static made before any code runs and never destroyed, for the few the
// items reach on every item made and freed: an item held by another static
// may be freed at exit after any destructor ran, and a constant-initialised
// value is reached without the guard a function-local static needs.
#pragma once

template <typename T>
union NeverDestroyed {
  constexpr NeverDestroyed() : value() {}
  ~NeverDestroyed() {}
  T value;
};
