// merge cil with arbitrary bytes as the other site's cil file, on a small
// store rebuilt before every input: the merge either refuses or leaves a
// store whose files all lie inside the product's own directories, and
// nothing beside the store changes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "base/sys/sys_env.h"
#include "base/text/silence_scope.h"
#include "base/text/textset.h"
#include "engine/commands/merge.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

void Check(bool condition) {
  if (!condition) std::abort();
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  Check(static_cast<bool>(out));
}

std::set<std::string> Listing(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
  return names;
}

// <base>/store holds the product base and p (released r1 with a.txt and
// b.txt, in update state on line w); <base>/outside.txt stands for
// everything a merge must not reach.
class Fixture {
 public:
  Fixture() {
    const char* tmp = std::getenv("ORVATMP");
    std::string pattern = ((tmp && *tmp) ? fs::path(tmp) : fs::temp_directory_path()).string() + "/mergecilXXXXXX";
    Check(mkdtemp(pattern.data()) != nullptr);
    base_ = pattern;
    store_ = base_ / "store";
    fs::create_directories(store_ / "wp");
    root_ = store_.string() + "/";
    Write(store_ / "cilbase.cil", "!Kivrasto=3,group\r\n%p " + root_ + " r1 \r\n");
    Write(store_ / "wp" / "cil.cil", "!Kivrasto=3,group\r\n$a.txt;1--1\r\n$b.txt;2--\r\n");
    Write(store_ / "wp" / "b.txt", "b2\r\n");
    Write(base_ / "outside.txt", "outside\r\n");
    env_Set("CILBASE", root_ + "cilbase.cil");
    outside_ = Listing(base_);
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  // The product's store directory as it was before any merge.
  void Restore() {
    std::error_code ec;
    fs::permissions(store_ / "rp", fs::perms::owner_all, ec);
    fs::remove_all(store_ / "rp", ec);
    fs::create_directories(store_ / "rp");
    Write(store_ / "rp" / "cil.cil", "!Kivrasto=3,group\r\n+w-r1-\r\n+w--r1\r\n$a.txt;1--1\r\n$b.txt;1--1\r\n");
    Write(store_ / "rp" / "a.1", "a\r\n");
    Write(store_ / "rp" / "b.1", "b\r\n");
  }

  const fs::path& Base() const { return base_; }
  std::string ThereFile() const { return (base_ / "there.cil").string(); }

  // Nothing but the store and THERE's file beside the sentinel.
  void CheckOutside() const {
    std::set<std::string> now = Listing(base_);
    now.erase("there.cil");
    Check(now == outside_);
    std::ifstream in(base_ / "outside.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Check(text == "outside\r\n");
    std::set<std::string> store = Listing(store_);
    for (const std::string& name : store) Check(name == "cilbase.cil" || name == "rp" || name == "wp");
  }

 private:
  fs::path base_;
  fs::path store_;
  std::string root_;
  std::set<std::string> outside_;
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& fixture = TheFixture();
  fixture.Restore();
  Write(fixture.ThereFile(), std::string(reinterpret_cast<const char*>(data), size));
  {
    ReportSinkScope quiet(QuietSink);
    SilenceScope no_output(SilenceScope::What::kLines);
    cmd_MergeCil("p", fixture.ThereFile(), TextSet(), "merge cil");
  }
  fixture.CheckOutside();
  return 0;
}
