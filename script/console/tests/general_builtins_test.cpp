// General built-ins called from scripts, tree walk and compiled: the
// String*Ix family's edges, StringToInt failures, UnPackTab with real tabs
// and Crypt/DeCrypt's stamp.
#include <gtest/gtest.h>

#include "base/sys/sys_time.h"
#include "base/text/scrambler.h"
#include "script/running/compiled_body.h"
#include "script/builtins/crypt_text.h"
#include "script/builtins/general_builtins.h"
#include "script/console/tests/exec_test_support.h"

namespace {

class GeneralBuiltins : public exec_test::ScriptFixture, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    InstallGeneralBuiltins();
    SetCompiledBodies(GetParam());
  }
  void TearDown() override {
    SetCompiledBodies(false);
    ScriptFixture::TearDown();
  }
};

TEST_P(GeneralBuiltins, TextBuiltinsGiveTheirResults) {
  ASSERT_TRUE(Load(R"(
String Texts()
{
  return StringSetIx("a,b,c", ",,", 1, "X") + "|" + StringSetIx("", ",", 1, "X") + "|" +
         StringGetIx("a,b,c", ";", 1) + "|" + Str(StringCountIx("", ",")) + "|" +
         StringReplace("abc", "", "Y") + "|" + StringReplace("abc", "x", "Y") + "|" +
         UnPackTab(Char(9) + "a" + Char(9) + "b") + "|" + Str(StrLen(UnPackTab(Char(9)))) + "|" +
         Str(IsEqual("abc", "abd"));
}
int Bad(String text)
{
  int n;
  n = 5;
  try n = StringToInt(text); catch n = -1;
  return n;
}
String Ints()
{
  return Str(Bad("12")) + Str(Bad("")) + Str(Bad("12a")) + Str(Bad(" 1")) + Str(Bad("-7"));
}
)")) << errors_;
  EXPECT_EQ(CallForText("Texts"), "a,b,c|X,|a,b,c|0|abc|abc|        a       b|8|0");
  EXPECT_EQ(CallForText("Ints"), "12-1-1-1-7");
}

// Each item of a separated text and the count, taken into locals (the
// compiled body runs these built-ins unboxed) around the edges: empty items,
// a last separator, indexes outside, a separator of two characters.
TEST_P(GeneralBuiltins, ItemsOfASeparatedText) {
  ASSERT_TRUE(Load(R"(
String Items(String text, String sep)
{
  String item;
  String out;
  int n;
  int i;
  n = StringCountIx(text, sep);
  out = Str(n) + ":";
  i = 0;
  loop {
    if (i > n + 1) break;
    item = StringGetIx(text, sep, i);
    out = out + "[" + item + "]";
    i = i + 1;
  }
  return out;
}
String All()
{
  return Items("a,b,c", ",") + " " + Items("a,b,", ",") + " " + Items("a,,b", ",") + " " + Items("", ",") + " " +
         Items(",", ",") + " " + Items("a,b", ",,");
}
)")) << errors_;
  EXPECT_EQ(CallForText("All"), "3:[][a][b][c][] 2:[][a][b][] 3:[][a][][b][] 0:[][] 1:[][][] 0:[][]");
}

TEST_P(GeneralBuiltins, LongTextsAreNotCut) {
  ASSERT_TRUE(Load(R"(
int Length()
{
  String s;
  int i;
  s = "";
  i = 0;
  loop { if (i == 40) break; s = s + "0123456789"; i = i + 1; }
  return StrLen(UnPackTab(StringReplace(s + Char(9), "0", "ab")));
}
)")) << errors_;
  int found = 0;
  ASSERT_EQ(app().CallFunction("Length", found), 2);
  std::int32_t length = 0;
  vstack_PopInt(app().GetValueStack(), length);
  EXPECT_EQ(length, 401 + 7);
}

INSTANTIATE_TEST_SUITE_P(TreeWalkAndCompiled, GeneralBuiltins, testing::Bool());

// A text stamped without the end mark (as by an older program) is cut by
// the reader's own stamp length; the mark makes the cut independent of it.
TEST(CryptText, StampIsCutAtItsMarkOrByTheReadersLength) {
  EXPECT_EQ(crypt_Decrypt(crypt_Encrypt("")), "");
  EXPECT_EQ(crypt_Decrypt(crypt_Encrypt("\x80\xff odd")), "\x80\xff odd");
  std::string stamp = sys_TimeText() + sys_DateText();
  std::string unmarked = scrambler_Scramble(ScramblerUse::kCrypt, stamp + sys_UserId() + "plain");
  EXPECT_EQ(crypt_Decrypt(unmarked), "plain");
  std::string other_user = scrambler_Scramble(ScramblerUse::kCrypt, stamp + "someone-else\x01" "plain");
  EXPECT_EQ(crypt_Decrypt(other_user), "plain");
  EXPECT_EQ(crypt_Decrypt("x"), "");
  EXPECT_EQ(crypt_Decrypt(""), "");
}

}  // namespace
