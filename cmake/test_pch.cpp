// The translation unit that builds the test programs' precompiled header
// (cmake/KvTesting.cmake); it has no code of its own.
