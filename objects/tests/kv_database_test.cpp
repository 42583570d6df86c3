// The object-model base: result mapping, command routing, result lines,
// the database session's message kinds and the KVDatabase operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/db/tests/db_fixture.h"
#include "base/net/sockets.h"
#include "base/text/message.h"
#include "objects/model/command_routing.h"
#include "objects/session/database_session.h"
#include "objects/model/kv_database.h"
#include "objects/session/kv_database_binding.h"
#include "objects/tests/trace_recorder.h"
#include "objects/model/kv_handles.h"
#include "objects/model/kv_version.h"
#include "objects/model/result_lines.h"
#include "script/running/message_routing.h"

namespace {

// Registers itself for both reports and plain output as long as it lives, and keeps each text as
// "level:text". Plain output arrives at level 2, so msg_Output("after") is stored as "2:after",
// while an MSG_ERROR report is stored with 8.
class Captured : public ReportCatcher {
 public:
  Captured() : reports_(this), output_(this) {}
  void Catch(std::string_view text, int level) override {
    lines.push_back(std::to_string(level) + ":" + std::string(text));
  }
  bool Holds(const std::string& part) const {
    for (const std::string& line : lines) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  // Declared before the two scopes so that it is built first and destroyed last; a text caught
  // while a scope is still registered finds the vector alive.
  std::vector<std::string> lines;

 private:
  CatcherScope reports_;
  OutputCatcherScope output_;
};

// Stores "kind:text" and answers 0 to the sender. The kinds are not the report levels: an error is
// level 8 in Captured but kind 2 here.
class KindCatcher : public MessageCatcher {
 public:
  int Catch(std::string_view text, int kind) override {
    caught.push_back(std::to_string(kind) + ":" + std::string(text));
    return 0;
  }
  std::vector<std::string> caught;
};

TEST(CommandRoutingTest, OnlyMinusOneIsFailure) {
  // Pairs of result and expected flag. Negative alone is not failure: -2, which "exit" and "quit"
  // give, leaves the flag at 0.
  const int cases[][2] = {{0, 0}, {-1, 1}, {-2, 0}, {5, 0}};
  for (const auto& c : cases) {
    // 7 is neither expected value, so the check on the flag also proves that it was written.
    int flag = 7;
    EXPECT_EQ(FailureFromResult(c[0], flag), c[1]) << c[0];
    EXPECT_EQ(flag, c[1]) << c[0];
  }
}

TEST(CommandRoutingTest, LinesRunInProcessUnlessAServerAndAProductAreGiven) {
  Captured captured;
  SetCommandServerAddress("");
  EXPECT_EQ(RouteCommand("p1", "exit"), -2);
  // A server nobody listens at: the line goes there all the same.
  Socket probe;
  ASSERT_EQ(probe.Create(), 0);
  // Port 0 lets the system pick a free port. The bound socket holds it to the end of the test but
  // never listens, so a connection attempt is refused.
  ASSERT_EQ(probe.Bind("127.0.0.1", 0), 0);
  const std::string server = "127.0.0.1:" + std::to_string(probe.LocalPort());
  SetCommandServerAddress(server);
  // A server alone is not enough: with an empty product the line still runs in process and gives
  // -2.
  EXPECT_EQ(RouteCommand("", "quit"), -2);
  EXPECT_FALSE(captured.Holds("can not connect"));
  EXPECT_EQ(RouteCommand("p1", "exit"), -1);
  EXPECT_TRUE(captured.Holds("8:exit: can not connect to : " + server));
  // The address outlives this test, so it is cleared for those that follow. RunRemoteCommand does
  // not fall back to the process as RouteCommand does; it gives -1.
  SetCommandServerAddress("");
  EXPECT_EQ(RunRemoteCommand("", "exit"), -1);
}

TEST(ResultLineCollectorTest, KeepsNonEmptyLinesAndPutsThePreviousCatcherBack) {
  // Stands for the previous catcher. It must end with "after" alone, which proves both that the
  // collector kept its lines to itself and that its destructor restored this one.
  Captured outer;
  {
    ResultLineCollector collector;
    msg_Output("first");
    msg_Output("");
    msg_Output("second");
    EXPECT_EQ(collector.Lines(), (std::vector<std::string>{"first", "second"}));
  }
  {
    ResultLineCollector empty;
    EXPECT_TRUE(empty.Lines().empty());
  }
  msg_Output("after");
  EXPECT_EQ(outer.lines, (std::vector<std::string>{"2:after"}));
}

TEST(DatabaseSessionTest, ReportLevelsArriveAsKinds) {
  db_ResetSessionForTests();
  // Taken as a baseline because other code in the process may hold socket uses too; only the
  // difference of one belongs to the session.
  const int socket_uses = sock_UseCount();
  int flag = 1;
  KVDatabaseBinding::OpenSession(flag);
  ASSERT_EQ(flag, 0);
  EXPECT_EQ(sock_UseCount(), socket_uses + 1) << "the session holds a socket use";
  KindCatcher catcher;
  KVDatabaseBinding binding;
  binding.InstallMessageSink(&catcher);
  // Five inputs fold into three kinds: error and fatal become 2, warning 1, info and plain output
  // 0.
  msg_Report("bad", MSG_ERROR);
  msg_Report("worse", MSG_FATAL);
  msg_Report("careful", MSG_WARNING);
  msg_Report("note", MSG_INFO);
  msg_Output("result");
  EXPECT_EQ(catcher.caught,
            (std::vector<std::string>{"2:bad", "2:worse", "1:careful", "0:note", "0:result"}));
  EXPECT_EQ(KVDatabaseBinding::CloseSession(flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(sock_UseCount(), socket_uses);
  // Closed: the catchers are gone again.
  Captured after;
  msg_Report("later", MSG_ERROR);
  EXPECT_EQ(after.lines, (std::vector<std::string>{"8:later"}));
  EXPECT_TRUE(catcher.caught.size() == 5u);
  db_ResetSessionForTests();
}

TEST(KVDatabaseTest, CommandFailsOnlyOnMinusOne) {
  Captured captured;
  KVDatabaseBinding db;
  int failed = 0;
  // The flag is raised by the engine's -1, and the engine's report still reaches the catcher.
  db.Command("bogus words", failed);
  EXPECT_EQ(failed, 1);
  EXPECT_TRUE(captured.Holds("kivrasto: Invalid command:"));
  db.Command("quit", failed);
  EXPECT_EQ(failed, 0);
  db.Command("help", failed);
  EXPECT_EQ(failed, 0);
}

TEST(KVDatabaseTest, NameTests) {
  KVDatabaseBinding db;
  EXPECT_EQ(db.IsValidDocumentName("abc."), 0);
  EXPECT_EQ(db.IsValidDocumentName("abc.txt"), 1);
  EXPECT_EQ(db.IsValidProductName("alpha"), 1);
  EXPECT_EQ(db.IsValidProductName(""), 0);
}

TEST(KVDatabaseTest, CilbaseIsSetAndReadBack) {
  dbtest::DbTree tree;
  KVDatabaseBinding db;
  // Starts at 1 so that a call which never writes the flag can't pass; the same is done before the
  // read.
  int failed = 1;
  db.SetCilbase(tree.Path("other.cil"), failed);
  EXPECT_EQ(failed, 0);
  failed = 1;
  EXPECT_EQ(db.GetCilbase(failed), tree.Path("other.cil"));
  EXPECT_EQ(failed, 0);
}

TEST(KVDatabaseTest, ListingsAndLookupsOfABaseFile) {
  dbtest::DbTree db;
  // A "/" line declares a path and a "%" line a product with its version. The "#" ending the beta
  // line makes it an override, so beta is in both ShowBase and ShowOverride.
  db.Base({"/docs /somewhere/docs", "%alpha {root} 1.0 ", "%beta {root} 2.0 #"});
  db.Product("alpha", {"+w-", "+w--1.0"});
  db.Product("beta", {"+w-", "+w--2.0"});
  KVDatabaseBinding binding;
  int failed = 1;

  BindingList base = binding.ShowBase(failed);
  EXPECT_EQ(failed, 0);
  ASSERT_EQ(base.size(), 2u);
  EXPECT_EQ(static_cast<KVVersionBinding&>(*base[0]).GetProductName(), "alpha");
  EXPECT_EQ(static_cast<KVVersionBinding&>(*base[0]).GetVersionName(), "1.0");

  BindingList overrides = binding.ShowOverride(failed);
  ASSERT_EQ(overrides.size(), 1u);
  EXPECT_EQ(static_cast<KVVersionBinding&>(*overrides[0]).GetProductName(), "beta");

  BindingList paths = binding.ShowAllPaths(failed);
  ASSERT_EQ(paths.size(), 1u);
  // Refers into the list, so paths has to stay alive while path is used.
  KVPathBinding& path = static_cast<KVPathBinding&>(*paths[0]);
  EXPECT_EQ(path.GetPathName(), "docs");
  EXPECT_EQ(binding.ShowPath(&path, failed), "/somewhere/docs");
  EXPECT_EQ(failed, 0);
  // An unknown path gives an empty text with the flag at 0: not finding something is an answer,
  // not a failure. Exists treats "gamma" alike.
  KVPathBinding missing("nothing", "");
  EXPECT_EQ(binding.ShowPath(&missing, failed), "");
  EXPECT_EQ(failed, 0);

  EXPECT_EQ(binding.Exists("alpha", failed), 1);
  EXPECT_EQ(binding.Exists("gamma", failed), 0);
  EXPECT_EQ(failed, 0);
}

}  // namespace

namespace {

// The database object traces each call by its name and its arguments.
TEST(KVDatabaseTest, ACommandIsTracedWithItsLine) {
  TraceRecorder sink;
  KVDatabaseBinding binding;
  // Traces go to the owner, so it has to be set before the call. The trace is recorded although
  // the command fails.
  binding.SetOwner(&sink);
  Captured quiet;
  int flag = 0;
  binding.Command("no-such-command now", flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(sink.traces, std::vector<std::string>{"KVDatabase::Command <no-such-command now>"});
}

}  // namespace
