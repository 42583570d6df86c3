// Which kind a document is, from a fixture directory of real files.
#include "base/doc/format_detect.h"

#include <gtest/gtest.h>

#include "base/doc/doc_names.h"
#include "base/names/line_format.h"
#include "base/names/uncdoc_nodes.h"
#include "doc_test_util.h"

namespace {

using doctest::W;
using doctest::WriteBytes;

// The first two entries of a file as a document handle reads them.
int DetectFile(const std::string& name, const std::string& path) {
  std::string first, second;
  auto reader = doc_NewFileReader(nullptr, W(path), ENC_LATIN1);
  // The second line is read only after the first succeeded. A file that is empty or can't be
  // opened leaves both strings empty, and detection still runs on the name and path.
  if (reader->Open() == 0 && reader->ReadLine8(first) == 0) reader->ReadLine8(second);
  int kind = DOC_UNKNOWN;
  fmt_DetectKind(kind, name, path, first, second);
  return kind;
}

// Several rows pit the name against the content. The #ORVAML mark wins over an .html extension and
// is matched in either case, and an <html> tag after an XML declaration makes the document HTML. A
// release signature also counts on the second line, but one blank after it is enough to make the
// file flat. Extensions decide where the content says nothing.
TEST(FormatDetect, FixtureDirectory) {
  doctest::TempDir dir;
  struct Case {
    std::string name, content;
    int kind;
  } cases[] = {
      {"doc.txt", "#orvaml 1.0\nn\n", DOC_ORVAML},
      {"doc.html", "#ORVAML 1.0\n", DOC_ORVAML},
      {"old.txt", "#ORGML 1.0\n", DOC_ORVAML},
      {"index.HTM", "plain words\n", DOC_HTML},
      {"page.txt", "<HTML><HEAD>\n", DOC_HTML},
      {"title.txt", "<title>x</title>\n", DOC_HTML},
      {"body.txt", "<body>\n", DOC_HTML},
      {"data.txt", "<?xml version=1.0?>\n", DOC_XML},
      {"xhtml.txt", "<?xml version=1.0?><html>\n", DOC_HTML},
      {"sgml.txt", "<!DOCTYPE doc>\n", DOC_SGML},
      {"bare.txt", "<!SGML\n", DOC_SGML},
      {"html5.txt", "<!DOCTYPE html>\n", DOC_HTML},
      {"flat.txt", "<FLATORVA>\n", DOC_FLATORVA},
      {"r5.doc", std::string(lfmt_R5Signature()) + "\r\n\x07text\r\n", DOC_ORVAR5},
      {"r6.doc", std::string(lfmt_R6Signature()) + "\r\n", DOC_ORVAR6},
      {"second.txt", "nothing here\n" + std::string(lfmt_R5Signature()) + "\n", DOC_ORVAR5},
      {"trailing.doc", std::string(lfmt_R5Signature()) + " \n", DOC_FLAT},
      {"x.sgm", "text\n", DOC_SGML},
      {"x.XML", "text\n", DOC_XML},
      {"y.rvtx", "text\n", DOC_RVTX},
      {"empty.txt", "", DOC_FLAT},
      {"plain.txt", "just text\nmore\n", DOC_FLAT},
  };
  for (const Case& c : cases) {
    WriteBytes(dir.File(c.name), c.content);
    EXPECT_EQ(DetectFile(c.name, dir.File(c.name)), c.kind) << c.name;
  }
}

// The path is empty here, so an "<html>" first entry is not enough to make the document HTML,
// while the .html extension still is.
TEST(FormatDetect, WithoutALocalFileOnlyTheNameAndMagicCount) {
  int kind = DOC_UNKNOWN;
  fmt_DetectKind(kind, "remote.txt", "", "<html>", "");
  EXPECT_EQ(kind, DOC_FLAT);
  // kind is an input as well as an output: a value other than DOC_UNKNOWN is kept. It must be
  // reset before each call, or the previous answer would simply be returned.
  kind = DOC_UNKNOWN;
  fmt_DetectKind(kind, "remote.html", "", "", "");
  EXPECT_EQ(kind, DOC_HTML);
  kind = DOC_XML;  // an already detected kind stays
  fmt_DetectKind(kind, "a.html", "", "#ORVAML 1.0", "");
  EXPECT_EQ(kind, DOC_XML);
}

// The plugin has two ways to claim a document: KindQuery by extension, which leads to DOC_PLUGIN,
// and NameQuery by whole name, which leads to DOC_ACTIVEXRVTX.
TEST(FormatDetect, PluginRegistryIsAskedLastAndNotReentered) {
  class Plugin : public FormatPlugin {
   public:
    int KindQuery(void*, std::string_view extension, std::string_view, std::string_view) override {
      last_extension.assign(extension);
      // Asks the registry again from inside a query. The inner call has to answer 0 without coming
      // back here, otherwise the two would call each other without end.
      nested = fmt_PluginKind(nullptr, extension, "", "");
      return extension == "abc" ? 1 : 0;
    }
    int NameQuery(std::string_view name) override { return name == "special" ? 1 : 0; }
    std::string last_extension;
    // Starts at -1 so that the 0 checked later proves that the nested call was really made.
    int nested = -1;
  } plugin;
  // The registry is given the address of a local object, so the previous plugin must be put back
  // before this test returns.
  FormatPlugin* previous = fmt_InstallPlugin(&plugin);
  int kind = DOC_UNKNOWN;
  // The directory has a dot too. The extension is taken from the last path component, so the
  // plugin sees "abc" and not "v/file.abc".
  fmt_DetectKind(kind, "dir.v/file.abc", "", "", "");
  EXPECT_EQ(kind, DOC_PLUGIN);
  EXPECT_EQ(plugin.last_extension, "abc");
  EXPECT_EQ(plugin.nested, 0);
  kind = DOC_UNKNOWN;
  fmt_DetectKind(kind, "special", "", "", "");
  EXPECT_EQ(kind, DOC_ACTIVEXRVTX);
  fmt_InstallPlugin(previous);
  kind = DOC_UNKNOWN;
  fmt_DetectKind(kind, "file.abc", "", "", "");
  EXPECT_EQ(kind, DOC_FLAT);
}

// Text without "://" has no host, so "h/a" is directory "h/" and file "a". A port that is empty,
// holds a letter or exceeds 65535, such as 99999, makes the split fail. Leading "./" steps are
// dropped from the directory.
TEST(FormatDetect, ServerAddressSplit) {
  struct Case {
    std::string text;
    int answer;
    std::string scheme, host;
    int port;
    std::string directory, file;
  } cases[] = {
      {"x://h:8080/a/b/c.html", 1, "x", "h", 8080, "a/b/", "c.html"},
      {"h/a", 1, "", "", 80, "h/", "a"},
      {"http://host", 1, "http", "host", 80, "", ""},
      {"http://host:81", 1, "http", "host", 81, "", ""},
      {"http://host/./././f", 1, "http", "host", 80, "", "f"},
      {"http://host/dir/", 1, "http", "host", 80, "dir/", ""},
      {"http://host:99999/", 0, "", "", 80, "", ""},
      {"http://host:8x/", 0, "", "", 80, "", ""},
      {"http://host:/", 0, "", "", 80, "", ""},
      {"", 0, "", "", 80, "", ""},
      {"/", 1, "", "", 80, "/", ""},
  };
  for (const Case& c : cases) {
    // The outputs start with values that no row expects, which proves that a failing split also
    // writes them: empty strings and port 80.
    std::string scheme = "?", host = "?", directory = "?", file = "?";
    int port = -1;
    EXPECT_EQ(url_SplitServer(c.text, scheme, host, port, directory, file), c.answer) << c.text;
    EXPECT_EQ(scheme, c.scheme) << c.text;
    EXPECT_EQ(host, c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
    EXPECT_EQ(directory, c.directory) << c.text;
    EXPECT_EQ(file, c.file) << c.text;
  }
  EXPECT_EQ(url_CopyN("abcdef", 3), "abc");
}

}  // namespace
