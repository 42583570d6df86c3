// Random-access files of the graphical client: whole files read at byte
// offsets, and dropped data written to a temporary file.
//
// Life of a handle: rafcc_OpenRandomFile gives an open stream (or null and
// -1), any number of reads and writes at offsets follow, and
// rafcc_CloseRandomFile closes it. A failed read or write leaves the stream
// open; the caller still closes it. Reads and writes go straight to the
// stream's descriptor (no stdio buffering), so they may be mixed freely.
//
// Every failure is reported at level 8 and passed back: -1 from open and
// close; from reads and writes a status of 0, -1, or the errno value.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

// Read only: the trimmed name for reading; else an existing file for
// reading and writing with its contents kept, or a new empty one.
int rafcc_OpenRandomFile(std::string_view name, int read_only, std::FILE*& handle);
// Writes count bytes at the byte offset; a short write is status -1 and
// "rafcc_WriteRandomFile: not all bytes written".
void rafcc_WriteRandomFile(std::FILE* handle, long count, long offset, const void* data, int& status);
// Reads count bytes at the byte offset. Reading past the end is no error;
// what the file does not hold is left zero in the buffer, so no stale
// bytes travel on with the data.
void rafcc_ReadRandomFile(std::FILE* handle, long count, long offset, void* buffer, int& status);
int rafcc_CloseRandomFile(std::FILE* handle);

// The first `count` bytes of a file whose size was taken before, for
// handing them to another window or program. A file that holds fewer (it
// shrank meanwhile) fails with "rafcc_ReadFileExactly: %s: only %lld of
// %lld bytes could be read": no zeros stand in for what is missing.
// 0, or -1 (reported) and no bytes.
int rafcc_ReadFileExactly(std::string_view name, std::int64_t count, std::vector<unsigned char>& bytes);
