// Every line the writers write is one the list readers take: the record
// setters with the fields the commands give them, the commands that add or
// change a record with each form of argument they accept, and commands given
// random texts, which either write lists a reader takes or refuse and write
// nothing at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/db/cil_files.h"
#include "base/db/cil_list_check.h"
#include "base/db/cil_record.h"
#include "base/text/silence_scope.h"
#include "engine/command_table.h"
#include "engine/store/tests/capture.h"
#include "engine/tests/life_fixture.h"

namespace {

namespace fs = std::filesystem;

// The store's lists (the product list and every cil.cil) with their bytes.
std::map<std::string, std::string> Lists(const LifeStore& store) {
  std::map<std::string, std::string> lists;
  for (const auto& entry : fs::recursive_directory_iterator(store.Root())) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && (name == "cil.cil" || name == "cilbase.cil")) {
      lists[entry.path().string()] = LifeStore::ReadFile(entry.path().string());
    }
  }
  return lists;
}

// The lists a reader refuses, each with its bytes.
std::string Refused(const LifeStore& store) {
  std::string refused;
  for (const auto& [path, bytes] : Lists(store)) {
    if (!cil_BytesWhole(bytes)) refused += path + ":\n" + bytes + "\n";
  }
  return refused;
}

// Runs one command row with its arguments as the grammar hands them over,
// so that any text can be an argument; its result, its reports kept.
int RunRow(const std::string& name, const CommandArgs& args, std::string* output = nullptr) {
  for (const CommandRow& row : CommandTable) {
    if (name != row.name) continue;
    ReportCapture capture;
    const int rc = row.handler(args, row.name);
    if (output) *output = capture.Joined();
    return rc;
  }
  ADD_FAILURE() << "no command " << name;
  return -1;
}

// The setters with the fields the commands give them: names of the name
// rules, versions found or not, locations as their creators named them,
// paths of names.
TEST(ListWriters, EveryLineTheSettersWriteForTheCommandsIsTaken) {
  const std::vector<std::string> names = {"p", "Prod_2", "a.b-c", "X9"};
  const std::vector<std::string> versions = {"", "w", "fix", "r1", "r1.2", "a_b", "x-y"};
  const std::vector<std::string> locations = {"/srv/store/", "/srv/my store/", "/srv/c++/x~y@\xc3\xa9", "C:\\store\\",
                                              "/s",          "D:",             "/srv/50%off/",           "/a`b+c$d%e/"};
  const std::vector<std::string> states = {"", "1", "2", "3"};
  int written = 0;
  SilenceScope quiet;
  // Each line is taken, and read again (also with its line end converted
  // twice) it gives back the fields it was written from.
  auto taken = [&](const CilRecord& record, const std::string& what,
                   const std::vector<std::string_view>& fields) {
    ++written;
    const std::string line = record.Format();
    EXPECT_TRUE(cil_RecordTaken(line)) << what << ": " << line;
    EXPECT_TRUE(cil_BytesWhole(cil_FormatHeader() + "\r\n" + line + "\r\n")) << what << ": " << line;
    for (const char* end : {"", "\r", "\r\r"}) {
      CilRecord back;
      back.Parse(line + end);
      EXPECT_EQ(back.Kind(), record.Kind()) << what << ": " << line;
      for (std::size_t n = 0; n < fields.size(); ++n)
        EXPECT_EQ(back.Field(static_cast<int>(n) + 1), fields[n]) << what << ": " << line << " field " << n + 1;
    }
  };
  for (const std::string& line : versions) {
    for (const std::string& other : versions) {
      for (const std::string& state : states) {
        CilRecord record;
        // A version's fields never hold '-', which the setter refuses.
        const std::string aliases = other.empty() ? "" : other + ",al.1";
        if (record.SetVersion(line, other, other, aliases, state) == 0)
          taken(record, "version", {line, other, cil_SameName(other, line) ? "" : other, aliases, state});
      }
    }
  }
  for (const std::string& name : names) {
    for (const char* branch : {"", "0fix", "1fix2bug"}) {
      for (const char* file : {"", "7"}) {
        for (const char* mark : {"", "r1", "r1.2"}) {
          CilRecord record;
          const std::string doc = name + ".txt";
          if (record.SetDocVersion(doc, "12", branch, file, mark) == 0)
            taken(record, "document", {doc, "12", branch, file, mark});
        }
      }
    }
    for (const std::string& location : locations) {
      for (const std::string& version : versions) {
        for (const char kind : {'%', '`'}) {
          for (const char flag : {'\0', '#'}) {
            CilRecord record;
            ASSERT_EQ(record.SetEntry(kind, name, location, version, flag), 0);
            taken(record, "entry", {name, location, version, flag ? "#" : ""});
          }
        }
      }
    }
  }
  for (const char* name : {"products", "my path", "p_2.x", "my+p"}) {
    for (const char* value : {"", "/a/b", "/a b/c", "/a\\/b/c.d-e", "a/b", "~/docs", "/home/jos\xc3\xa9/docs",
                              "/opt/c++/doc", "/srv/docs (old)", "/srv/50%/docs", "/srv/a,b", "C:\\PROGRA~1\\docs",
                              "/srv/docs@2", "a;b"}) {
      CilRecord record;
      ASSERT_EQ(record.SetValue(name, value), 0);
      taken(record, "value", {name, value});
    }
  }
  EXPECT_GT(written, 300);
}

// Each command that adds or changes a record, with each form of argument it
// accepts: the lists read as whole after every one of them.
TEST(ListWriters, EveryListTheCommandsWriteIsTaken) {
  LifeStore store;
  const std::string root = store.Root();
  const std::string spaced = root + "my dir/";
  const std::string odd = root + "c++ x~y@#/";
  fs::create_directories(spaced);
  fs::create_directories(odd);
  const std::vector<std::pair<std::string, CommandArgs>> commands = {
      {"create product", {"p", root}},
      {"create product", {"q_2", spaced}},
      {"create product", {"r9", odd}},
      {"update product", {"p"}},
      {"update product", {"q_2"}},
      {"update product", {"r9"}},
      {"create document", {"(p;w)a.txt"}},
      {"create document", {"(p;w)b-c_d.e.txt"}},
      {"create document", {"(q_2;w)x"}},
      {"release product", {"p", "w", "r1.2"}},
      {"update product", {"p"}},
      {"alias", {"al_1.x", "p", "r1.2"}},
      {"release product", {"r9", "w", "Rel"}},
      {"update product", {"r9"}},
      {"bind version", {"p", "w", "q_2", "w"}},
      {"bind version", {"p", "w", "r9", "x-y"}},
      {"set childversion", {"p", "w", "r9", "Rel"}},
      {"set path", {"products", "/p/q_2"}},
      {"set path", {"my path", "/a b/c"}},
      {"set path", {"products", ".."}},
      {"unbind product", {"p", "w", "q_2"}},
      {"release product", {"p", "w", "r2"}},
      // Last: the product's files stay where they are.
      {"set rootpath", {"r9", spaced}},
  };
  for (const auto& [name, args] : commands) {
    // A release copies the working files of the documents.
    if (fs::exists(store.WorkDir("p", "w"))) {
      for (const char* doc : {"a.txt", "b-c_d.e.txt"}) store.WriteWorking("p", doc, "text\r\n");
    }
    // A product is moved to a place that holds its store.
    if (name == "set rootpath") fs::copy(odd + "rr9", spaced + "rr9", fs::copy_options::recursive);
    std::string output;
    const int rc = RunRow(name, args, &output);
    std::string words = name;
    for (const std::string& arg : args) words += " '" + arg + "'";
    EXPECT_EQ(rc, 0) << words << "\n" << output;
    EXPECT_EQ(Refused(store), "") << "after " << words;
  }
}

// Random texts as the arguments of the commands that name things: a
// command either writes lists a reader takes or refuses and changes no
// list at all.
TEST(ListWriters, RandomArgumentsWriteOnlyListsTheReaderTakes) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  ASSERT_EQ(store.RunHere("create product q " + store.Root()), 0);
  ASSERT_EQ(store.RunHere("update product q"), 0);
  const std::string alphabet[] = {"a", "Z", "0", "9", "_", ".", "-", "#", "+", "(", ")", ";", "@", "~", "/", "\\",
                                  ":", ",", "\xc3\xa9", " ", "\t", "\x01", "%", "`", "$", "'", "default", "r1", "w"};
  std::mt19937 random(93);
  auto text = [&] {
    std::string out;
    const int length = static_cast<int>(random() % 6);
    for (int i = 0; i < length; ++i) out += alphabet[random() % std::size(alphabet)];
    return out;
  };
  int refused = 0;
  int done = 0;
  for (int round = 0; round < 400; ++round) {
    const std::string t = text();
    const std::string u = text();
    std::vector<std::pair<std::string, CommandArgs>> choices = {
        {"bind version", {"p", "w", "q", t}},
        {"create product", {t, store.Root() + u}},
        {"create document", {"(p;w)" + t}},
        {"release product", {"p", "w", t}},
        {"alias", {t, "p", "w"}},
        {"set path", {t, u}},
        {"set childversion", {"p", "w", "q", t}},
        {"set rootpath", {"q", store.Root() + t}},
        {"introduce product", {t, store.Root() + u}},
    };
    const auto& [name, args] = choices[random() % choices.size()];
    const auto before = Lists(store);
    const int rc = RunRow(name, args);
    std::string words = name;
    for (const std::string& arg : args) words += " '" + arg + "'";
    ASSERT_EQ(Refused(store), "") << "after " << words;
    if (rc != 0) {
      ++refused;
      EXPECT_TRUE(Lists(store) == before) << words << " failed and changed a list";
    } else {
      ++done;
    }
    // A release leaves no work version; the next command has one again.
    if (rc == 0 && name == "release product") {
      ASSERT_EQ(store.RunHere("update product p"), 0);
    }
  }
  EXPECT_GT(refused, 50);
  EXPECT_GT(done, 10);
}

}  // namespace
