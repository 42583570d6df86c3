// A headless toolkit with the fixed test font (every character 6 pixels
// wide, lines 13 high), a view font made from it, and icon files written
// into a temporary directory.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "client/paint/icon_cache.h"
#include "platform/base/font_provider.h"
#include "toolkit/startup/tests/tk_fixture.h"
#include "toolkit/windows/tk_fonts.h"

namespace painttest {

class PainterTest : public tktest::ToolkitTest {
 protected:
  void SetUp() override {
    pw::SetFontProvider(pw::MakeFixedFontProvider());
    ToolkitTest::SetUp();
    font = tk_CreateFont(nullptr, "Arial", 8, 0, 0, 0, 0);
    int baseline = 0;
    int descent = 0;
    tk_GetFontMetrics(font.get(), char_width, char_height, baseline, descent);
    top_margin = baseline;
    IconCache::Init();
    dir = std::filesystem::temp_directory_path() /
          ("kv-paint-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    IconCache::Free();
    font.reset();
    ToolkitTest::TearDown();
    pw::SetFontProvider(pw::MakeFreeTypeFontProvider());
    std::filesystem::remove_all(dir);
  }
  // A 16 x 16 icon file whose rows are all `row` (a set bit in the file is
  // a clear pixel); answers its path.
  std::string WriteIcon(const std::string& name, unsigned row = 0x0FF0) {
    std::string path = (dir / name).string();
    std::ofstream out(path, std::ios::binary);
    out << "/* Format_version=1, Width=16, Height=16, Depth=1 */\n";
    char word[16];
    std::snprintf(word, sizeof word, "0x%04X,", row & 0xFFFF);
    for (int i = 0; i < 16; ++i) out << word << (i % 8 == 7 ? "\n" : " ");
    return path;
  }
  std::string File(const std::string& name) const { return (dir / name).string(); }

  std::unique_ptr<ToolkitFont> font;
  int char_width = 0;
  int char_height = 0;
  int top_margin = 0;
  std::filesystem::path dir;
};

}  // namespace painttest
