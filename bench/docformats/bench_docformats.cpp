// Reads a release-6 document entry by entry, then reads it and writes it
// again, and reports MB/s of each pass.
//   bench_docformats --make <path> [MB]   makes a document (default 50 MB):
//       nested blocks, text lines with markup, and a class-26 entry with a
//       2 KB binary every 1000 entries;
//   bench_docformats <path>               times reading and copying it.
// bench/docformats/run compares the figures with cat on the same file.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/doc/doc_kinds.h"
#include "base/names/line_entry_io.h"
#include "base/names/temp_file.h"
#include "base/names/uncdoc_nodes.h"
#include "base/sys/file_tests.h"
#include "base/sys/files/temp_names.h"

namespace {

// Builds a test document, or times two passes over an existing one: reading alone, then reading
// and writing each entry to a temporary copy. Both passes go through a file node with a line entry
// reader on top, and the copy adds a writer over a second node. The copy is compared with its
// source at the end, outside the timing.
WString Wide(const std::string& text) {
  WString wide;
  wide.AssignBytes(text);
  return wide;
}

int MakeDocument(const std::string& path, long long megabytes, const std::string& binary) {
  auto node = doc_NewFileWriter(nullptr, Wide(path), 1, 0, 0, DOC_ORVAR6, ENC_LATIN1);
  if (node->Open() != 0) return -1;
  LineEntryWriter writer(node.get(), 0, LFMT_R6);
  const long long target = megabytes * 1024 * 1024;
  // A running estimate that ends the loop, not the real file size: each entry adds its text length
  // plus 3. The finished file therefore only comes near the target.
  long long written = 0;
  for (long long n = 0; written < target; ++n) {
    DocEntry entry;
    if (n % 50 == 0) {
      entry.kind = ENTRY_BEGIN;
      entry.expandable = 1;
      entry.text = "Section " + std::to_string(n);
    } else if (n % 50 == 49) {
      entry.kind = ENTRY_END;
    } else if (n % 1000 == 500) {
      entry.entry_class = ENTRY_CLASS_BINARY;
      entry.text = "figure " + std::to_string(n);
      entry.binary_file = binary;
      entry.binary_kind = 0;
      written += 2048;
    } else {
      // The literals are split because a hex escape takes every hex digit that follows: unsplit,
      // \x1d would also swallow the 0 and the b of "0bold". The x after \x1b is no hex digit, so
      // that one needs no split.
      entry.text = "Line " + std::to_string(n) +
                   " of running text with \x1d" "0bold\x1f" "0 markup and an \x1bx! escape, padded to size.";
    }
    written += static_cast<long long>(entry.text.size()) + 3;
    if (writer.Put(entry) != 0) return -1;
  }
  // The result of closing is passed on, so a document that fails only at the close also counts as
  // failed.
  return node->Close();
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  FileCollector collector;
  FileCollectorScope scope(&collector);
  if (argc >= 3 && std::string(argv[1]) == "--make") {
    // Text that is not a number reads as 0, and the loop then writes no entries.
    long long megabytes = argc > 3 ? std::atoll(argv[3]) : 50;
    TempFile binary_file;
    if (binary_file.Create("bnch", "bin") != 0) return 1;
    std::string binary(2048, '\0');
    // 31 is odd, so the products modulo 256 take each byte value once in every 256 positions:
    // index 9 gives 279, stored as 23. The 2048 bytes hold that cycle eight times.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 31);
    std::FILE* out = std::fopen(binary_file.Path8().c_str(), "wb");
    if (!out) return 1;
    std::fwrite(binary.data(), 1, binary.size(), out);
    std::fclose(out);
    return MakeDocument(argv[2], megabytes, binary_file.Path8()) == 0 ? 0 : 1;
  }
  if (argc < 2) {
    std::fprintf(stderr, "Usage: bench_docformats --make <path> [MB] | <path>\n");
    return 2;
  }
  std::string path = argv[1];
  int error = 0;
  double size_mb = static_cast<double>(rafcc_FileSize(path, error)) / (1024.0 * 1024.0);

  auto start = std::chrono::steady_clock::now();
  long long entries = 0;
  {
    auto node = doc_NewFileReader(nullptr, Wide(path), 0);
    if (node->Open() != 0) return 1;
    LineEntryReader reader(node.get(), 0);
    DocEntry entry;
    while (reader.Next(entry) == 0) ++entries;
    node->Close();
    // Runs before the clock is read, so clearing the collector counts in the time of each pass.
    collector.DeleteAll();
  }
  double read_seconds = Seconds(start);

  TempFile copy;
  if (copy.Create("bnch", "cpy") != 0) return 1;
  // The clock restarts after the temporary file is created, which keeps that step out of the
  // copy's time.
  start = std::chrono::steady_clock::now();
  {
    auto in = doc_NewFileReader(nullptr, Wide(path), 0);
    auto out = doc_NewFileWriter(nullptr, copy.path(), 1, 0, 0, DOC_ORVAR6, ENC_LATIN1);
    if (in->Open() != 0 || out->Open() != 0) return 1;
    LineEntryReader reader(in.get(), 0);
    LineEntryWriter writer(out.get(), 0, LFMT_R6);
    DocEntry entry;
    while (reader.Next(entry) == 0)
      if (writer.Put(entry) != 0) return 1;
    in->Close();
    if (out->Close() != 0) return 1;
    collector.DeleteAll();
  }
  double copy_seconds = Seconds(start);

  std::printf("size       %.1f MB, %lld entries\n", size_mb, entries);
  std::printf("read       %.3f s  %.0f MB/s\n", read_seconds, size_mb / read_seconds);
  std::printf("read+write %.3f s  %.0f MB/s\n", copy_seconds, size_mb / copy_seconds);
  // A difference shows only in this line; the exit code stays 0, so a calling script has to read
  // the output.
  std::printf("identical  %s\n", rafcc_CompareFiles(path, copy.Path8()) == 0 ? "yes" : "NO");
  return 0;
}
