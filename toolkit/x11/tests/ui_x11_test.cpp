// tkdemo's panel built through the UI object paths, on a real X server:
// xdotool types a name, clicks a radio choice, a list row and the combo's
// edit, types a kind and clicks OK; the values read back by path match.
// The screen is kept as a picture for a person.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tk_x11_support.h"

namespace {

using namespace tkx11;

TEST(UiX11Test, ValuesTypedAndClickedComeBackByPath) {
  RunningTool demo;
  ASSERT_TRUE(demo.Start({TKDEMO, "--ui"}, "tkdemo-ui"));
  std::map<std::string, std::pair<std::string, std::string>> at;
  for (int i = 0; i < 5; ++i) {
    std::string line;
    ASSERT_TRUE(demo.WaitForLine("at ", &line)) << demo.Log();
    std::istringstream words(line);
    std::string word, name, x, y;
    words >> word >> name >> x >> y;
    at[name] = {x, y};
  }
  auto click = [&at](const std::string& name) {
    ASSERT_EQ(at.count(name), 1u) << name;
    ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", at[name].first, at[name].second, "click", "1"}), 0);
  };
  ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", demo.Wid()}), 0);
  click("name");
  ASSERT_EQ(RunTool({"xdotool", "type", "Ada"}), 0);
  click("safe");
  EXPECT_TRUE(demo.WaitForLine("event kind=11 detail=11 ")) << demo.Log();
  click("row-b");
  EXPECT_TRUE(demo.WaitForLine("event kind=11 detail=12 ")) << demo.Log();
  click("kind");
  ASSERT_EQ(RunTool({"xdotool", "type", "zip"}), 0);
  KeepScreen("tkdemo-ui.png");
  click("ok");
  std::string result;
  ASSERT_TRUE(demo.WaitForLine("result ", &result)) << demo.Log();
  EXPECT_EQ(result, "result name=Ada mode=2 row=b kind=zip");
  EXPECT_EQ(demo.WaitForEnd(), 0) << "tkdemo still runs after its panel closed, or failed";
  demo.Stop();
}

}  // namespace
