// The client mode (-xclient): the object model's changing commands go to the
// local server named by the settings, which runs them on the store; an
// address the router cannot hold is reported and the commands run here.
#include "objects/tests/fake_server.h"
#include "programs/sorvelain/tests/client_fixture.h"

namespace clienttest {
namespace {

const char* const kReleaseScript =
    "void StartUp()\n{\n"
    "  KVVersion work(\"manual\", \"w\");\n"
    "  try { work.Release(\"r1\"); StdOut(\"released\"); } catch { StdOut(\"release failed\"); }\n"
    "  Quit();\n}\n";

class ClientModeTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    ASSERT_EQ(Kivrasto({"update", "product", "manual"}).exit_code, 0);
  }
  void Settings(const std::string& host, const std::string& port) {
    WriteFile(root_ + "/dosp/kvr5.cfg",
              "LocalServerHost := '" + host + "';\r\nLocalServerCmdPort := '" + port + "';\r\n");
  }
  bool Released() { return Kivrasto({"show", "cil", "manual", "r1"}).exit_code == 0; }
};

TEST_F(ClientModeTest, AReleaseGoesToTheLocalServerAndLandsInTheStore) {
  fakeserver::FakeServer fake("", {"--exec-root", root_});
  ASSERT_GT(fake.port(), 0);
  Settings("127.0.0.1", std::to_string(fake.port()));
  Start(kReleaseScript, {"-xclient"});
  std::string window = WaitForWindow();
  ASSERT_NE(window, "") << Err();
  ASSERT_EQ(RunTool({PW_XCLOSE, window}), 0);
  EXPECT_EQ(WaitForExit(), 0) << Err();
  EXPECT_EQ(Out(), "released\n") << Err();
  std::string joined;
  for (const std::string& line : fake.Log()) joined += line + "\n";
  EXPECT_NE(joined.find("LocalKVCommand\trelease product \"manual\" \"w\" \"r1\""), std::string::npos) << joined;
  EXPECT_TRUE(Released());
}

TEST_F(ClientModeTest, AnAddressOf100CharactersIsReportedAndTheCommandRunsHere) {
  // 95 + ":" + 4 = 100 characters.
  Settings(std::string(95, 'h'), "6666");
  Start(kReleaseScript, {"-xclient"});
  std::string window = WaitForWindow();
  ASSERT_NE(window, "") << Err();
  // The refusal comes up in a box, which a person answers first.
  std::string box = WaitForWindow("^Orva - Error$");
  ASSERT_NE(box, "") << Err();
  ASSERT_EQ(RunTool({PW_XCLOSE, box}), 0);
  ASSERT_EQ(RunTool({PW_XCLOSE, window}), 0);
  EXPECT_EQ(WaitForExit(), 0) << Err();
  EXPECT_NE(Err().find("SetCommandServer: address longer than 99 characters: hhh"), std::string::npos) << Err();
  EXPECT_EQ(Out(), "released\n") << Err();
  EXPECT_TRUE(Released());
}

}  // namespace
}  // namespace clienttest
