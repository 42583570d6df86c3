// Every list the check takes reads one way: the cursor, the model and the
// record split give the same records with the same fields in the same
// versions. The lists are real ones the commands made, each changed in
// every way a list is damaged or edited (line ends, a byte inserted or
// deleted, a line cut short or run into the next, doubled, swapped, its
// case changed); the mutants come from a fixed enumeration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/cil_location.h"
#include "base/db/cil_record.h"
#include "base/db/cil_stream.h"
#include "engine/cil/cil_model.h"
#include "engine/cil/cil_model_cache.h"
#include "engine/tests/life_fixture.h"

namespace {

// One record as a reader gave it: the version it came in (its name, "" for
// the product list), its kind and its five fields.
std::string Record(std::string_view version, std::string_view line) {
  CilRecord record;
  record.Parse(line);
  std::string text(version);
  text += '|';
  text += record.Kind();
  for (int n = 1; n <= 5; ++n) text.append("|").append(record.Field(n));
  return text;
}

// Before a product list's first version line: no version (no name holds a
// line end).
constexpr const char* kNoVersion = "\n";

bool IsEntryKind(char kind) { return kind == '$' || kind == '%' || kind == '`'; }

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\n";
  return bytes;
}

// The records of a list as the record split gives them, each in the
// version whose line stands before it. `work` names the version a work
// version's own list belongs to; in a product's list, records before the
// first version line belong to none, and no reader gives them.
std::vector<std::string> SplitView(const std::string& bytes, const std::string& work, bool product_list) {
  std::vector<std::string> records;
  std::string version = work;
  const std::vector<std::string> lines = Lines(bytes);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = cil_LineWithoutCr(lines[i]);
    if (line.empty()) continue;
    if (!product_list && line[0] == '+') {
      CilRecord record;
      record.Parse(line);
      version = std::string(record.VersionName());
      records.push_back(Record("", line));
      continue;
    }
    if (version == kNoVersion) continue;
    if (IsEntryKind(line[0]) || (product_list && line[0] == '/')) records.push_back(Record(version, line));
  }
  std::sort(records.begin(), records.end());
  return records;
}

// The product list as the cursor walks it record by record, and as the
// model loads the product base.
std::vector<std::string> CursorProductList() {
  std::vector<std::string> records;
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  while (cursor.NextBaseRecord() == 0) {
    const std::string_view line = cursor.Line();
    if (!line.empty() && (IsEntryKind(line[0]) || line[0] == '/')) records.push_back(Record("w", line));
  }
  std::sort(records.begin(), records.end());
  return records;
}

std::vector<std::string> ModelProductList(bool& loaded) {
  std::vector<std::string> records;
  CilModel model;
  loaded = model.Open("") == 0;
  for (const CilModel::Version& version : model.Versions())
    for (std::string_view line : version.entries) records.push_back(Record("w", line));
  for (const CilModel::Value& value : model.Values()) records.push_back(Record("w", value.line));
  std::sort(records.begin(), records.end());
  return records;
}

// A product's versions and their records as the cursor walks them, and as
// the model loads them.
std::vector<std::string> CursorProduct(const std::string& root, bool& walked) {
  std::vector<std::string> records;
  CilCursor cursor;
  walked = cursor.OpenProductAt("p", root) == 0;
  int result = 0;
  while (walked && (result = cursor.NextVersion()) == 0) {
    const std::string name(cursor.Version().VersionName());
    records.push_back(Record("", cursor.Line()));
    while ((result = cursor.NextEntry()) == 0) records.push_back(Record(name, cursor.Line()));
    if (result != -2) walked = false;
  }
  if (result != -2) walked = false;
  std::sort(records.begin(), records.end());
  return records;
}

std::vector<std::string> ModelProduct(bool& loaded) {
  std::vector<std::string> records;
  CilModel model;
  loaded = model.Open("p") == 0;
  CilRecord version;
  for (const CilModel::Version& each : model.Versions()) {
    version.Parse(each.line);
    records.push_back(Record("", each.line));
    for (std::string_view line : each.entries) records.push_back(Record(version.VersionName(), line));
  }
  std::sort(records.begin(), records.end());
  return records;
}

// The lines a mutant is made of: the header stays, the records change.
// `foreign`: the bytes of another list of the store, whose lines are put in
// (a list edited by hand, or two lists mixed up).
std::vector<std::string> Mutants(const std::string& bytes, const std::string& foreign) {
  const std::vector<std::string> lines = Lines(bytes);
  std::vector<std::string> mutants;
  const auto add = [&](std::vector<std::string> changed) { mutants.push_back(Join(changed)); };
  // Line ends: LF alone, CR CR LF, and one line with a CR LF among LFs.
  std::vector<std::string> bare = lines;
  for (std::string& line : bare) line = std::string(cil_LineWithoutCr(line));
  add(bare);
  std::vector<std::string> doubled = lines;
  for (std::string& line : doubled) line += "\r";
  add(doubled);
  const std::vector<std::string> others = Lines(foreign);
  for (const std::size_t at : {std::size_t{1}, lines.size() / 2 + 1, lines.size()}) {
    for (std::size_t j = 1; j < others.size(); ++j) {
      std::vector<std::string> changed = lines;
      changed.insert(changed.begin() + static_cast<long>(std::min(at, lines.size())), others[j]);
      add(changed);
    }
  }
  const char kBytes[] = {'+', '$', '%', '`', '/', '-', ';', ' ', '\t', '#', 'A', '.', '\r', '\0'};
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> changed = lines;
    changed.erase(changed.begin() + static_cast<long>(i));
    add(changed);  // deleted
    changed = lines;
    changed.insert(changed.begin() + static_cast<long>(i), lines[i]);
    add(changed);  // doubled
    if (i + 1 < lines.size()) {
      changed = lines;
      std::swap(changed[i], changed[i + 1]);
      add(changed);  // swapped
      changed = lines;
      changed[i] = std::string(cil_LineWithoutCr(changed[i])) + changed[i + 1];
      changed.erase(changed.begin() + static_cast<long>(i) + 1);
      add(changed);  // its line end lost: the next line run into it
    }
    for (int (*fold)(int) : {::toupper, ::tolower}) {
      changed = lines;
      for (char& c : changed[i]) c = static_cast<char>(fold(static_cast<unsigned char>(c)));
      add(changed);  // case changed
    }
    changed = lines;
    changed[i].insert(changed[i].size() - 1, 301 - changed[i].size() + 1, 'x');
    add(changed);  // over the readers' bound
    const std::string line = lines[i];
    const std::size_t size = cil_LineWithoutCr(line).size();
    for (const std::size_t at : {std::size_t{0}, std::size_t{1}, size / 2, size}) {
      if (at > size) continue;
      for (const char byte : kBytes) {
        changed = lines;
        changed[i].insert(at, 1, byte);
        add(changed);  // a byte inserted
      }
      if (at < size) {
        changed = lines;
        changed[i].erase(at, 1);
        add(changed);  // a byte deleted
        changed = lines;
        changed[i] = line.substr(0, at) + "\r";
        add(changed);  // cut short
      }
    }
  }
  return mutants;
}

class ListReadings : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.MakeProductWithWork("p", {"a.txt", "b.txt", "d-e.txt"});
    ASSERT_EQ(store_.RunHere("release product p w r1"), 0);
    ASSERT_EQ(store_.RunHere("update product p"), 0);
    ASSERT_EQ(store_.RunHere("update document (p;w)a.txt"), 0);
    ASSERT_EQ(store_.RunHere("create document (p;w)c.txt"), 0);
    store_.WriteWorking("p", "c.txt", "c\r\n");
    ASSERT_EQ(store_.RunHere("release product p w r2"), 0);
    ASSERT_EQ(store_.RunHere("update product p"), 0);
    ASSERT_EQ(store_.RunHere("update document (p;w)b.txt"), 0);
    ASSERT_EQ(store_.RunHere("create product q " + store_.Root()), 0);
    ASSERT_EQ(store_.RunHere("set path docs /srv/docs"), 0);
  }

  // Each mutant of the file the check takes as the list it is, read by
  // every reader; the count of mutants taken.
  int Compare(const std::string& file, CilListKind list, const std::string& foreign) {
    const std::string original = LifeStore::ReadFile(file);
    const bool product_list = list == CilListKind::kProductList;
    int taken = 0;
    for (const std::string& mutant : Mutants(original, LifeStore::ReadFile(foreign))) {
      if (!cil_BytesWhole(mutant, list)) continue;
      ++taken;
      // A work version whose own list is missing has no records to the
      // cursor and fails the model's load, which reports the missing file:
      // a list not read, not a list read two ways.
      if (!product_list && WorkListMissing(mutant)) continue;
      LifeStore::WriteProtected(file, mutant);
      cil_ResetKeptFiles();
      cilcache_Reset();
      cil_ForgetProduct("p");
      bool cursor_read = false;
      bool model_read = false;
      const std::vector<std::string> split =
          SplitView(mutant, list == CilListKind::kVersionList ? kNoVersion : "w", product_list);
      const std::vector<std::string> cursor = product_list ? CursorProductList() : CursorProduct(store_.Root(), cursor_read);
      const std::vector<std::string> model = product_list ? ModelProductList(model_read) : ModelProduct(model_read);
      if (product_list) cursor_read = true;
      // A name the path checks refuse (a separator in a work version's
      // name) fails both readers alike.
      EXPECT_EQ(cursor_read, model_read) << mutant;
      if (!cursor_read && !model_read) continue;
      EXPECT_EQ(cursor, model) << "cursor and model read two ways:\n" << mutant;
      // The work version's own list gives the records of that version only;
      // a product's list gives every version line and the records of the
      // versions that are no work versions.
      if (list == CilListKind::kWorkList) {
        std::vector<std::string> of_w;
        for (const std::string& record : model)
          if (record.rfind("w|", 0) == 0) of_w.push_back(record);
        EXPECT_EQ(of_w, split) << "the model and the split read two ways:\n" << mutant;
      } else if (!product_list) {
        // Without the records a work version keeps in its own list.
        std::vector<std::string> work_versions;
        CilRecord version;
        for (const std::string& line : Lines(mutant)) {
          version.Parse(line);
          if (version.IsVersion() && version.IsWorkVersion()) work_versions.emplace_back(version.VersionName());
        }
        std::vector<std::string> main;
        for (const std::string& record : model) {
          const std::string name = record.substr(0, record.find('|'));
          if (std::find(work_versions.begin(), work_versions.end(), name) == work_versions.end()) main.push_back(record);
        }
        EXPECT_EQ(main, split) << "the model and the split read two ways:\n" << mutant;
      } else {
        EXPECT_EQ(model, split) << "the model and the split read two ways:\n" << mutant;
      }
      if (HasFailure()) break;
    }
    LifeStore::WriteProtected(file, original);
    cil_ResetKeptFiles();
    cilcache_Reset();
    return taken;
  }

  bool WorkListMissing(const std::string& list) const {
    CilRecord version;
    for (const std::string& line : Lines(list)) {
      version.Parse(line);
      std::string path;
      if (!version.IsVersion() || !version.IsWorkVersion()) continue;
      if (cil_SubDirFile("p", store_.Root(), version.VersionLine(), path) != 0 || !cil_FileExists(path)) return true;
    }
    return false;
  }

  LifeStore store_;
};

TEST_F(ListReadings, EveryListTheCheckTakesReadsOneWay) {
  const int base = Compare(store_.BaseFile(), CilListKind::kProductList, store_.WorkFile("p", "w"));
  const int main = Compare(store_.ProductFile("p"), CilListKind::kVersionList, store_.WorkFile("p", "w"));
  const int work = Compare(store_.WorkFile("p", "w"), CilListKind::kWorkList, store_.ProductFile("p"));
  // Most mutants are refused; enough are taken to mean something.
  EXPECT_GT(base, 50);
  EXPECT_GT(main, 100);
  EXPECT_GT(work, 50);
}

}  // namespace
