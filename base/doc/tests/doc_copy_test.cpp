/*
 * Runs doc_Copy on real files in a temporary directory and checks what is left behind. A filter
 * that asks for it is placed between reader and writer: it pulls each entry from the source,
 * changes it and passes it on; otherwise the file is copied as it is. Tests of refused or failing
 * copies compare the old target's bytes, and several also list the directory, so that a
 * half-written or forgotten file would show.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/doc/doc_handle.h"
#include "base/doc/tests/doc_test_util.h"
#include "base/names/line_format.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_state.h"

namespace {

using doctest::ReadBytes;
using doctest::Reports;
using doctest::TempDir;
using doctest::WriteBytes;

// Upper-cases the text of every entry; from a given entry on it hands out
// an entry that a release-5 document cannot hold, so the writer fails.
class UpperFilter : public CopyFilter {
 public:
  // The answer picks the route: nonzero sends the document through NextEntry, 0 gives a plain copy
  // that never calls it.
  int NeedsEntryCopy(std::string_view url) override {
    asked_url = std::string(url);
    return needs;
  }
  // The source is borrowed, not owned, and has to be set before the first NextEntry, which answers
  // -1 without it.
  void SetEntrySource(EntryHandler* source) override { source_ = source; }
  // Any nonzero answer of the source, be it end or failure, is passed on unchanged and not
  // counted.
  int NextEntry(DocEntry& entry) override {
    if (!source_) return -1;
    int result = source_->NextEntry(entry);
    if (result != 0) return result;
    // toupper is undefined for negative values other than EOF, hence the cast for bytes above 127.
    for (char& c : entry.text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // With fail_at at 2 the first entry passes, and the second and each later one gets the unfit
    // class. A fail_at of 0 switches this off.
    if (++count >= fail_at && fail_at > 0) entry.entry_class = ENTRY_CLASS_23;
    return 0;
  }
  int needs = 1;
  int fail_at = 0;
  // Runs on across copies, since nothing sets it back; a filter used twice starts the second copy
  // with the old count.
  int count = 0;
  std::string asked_url;

 private:
  EntryHandler* source_ = nullptr;
};

// The texts are joined at run time. Written into one literal, the b of "body" would be read as
// another digit of the hex escape before it.
std::string R5Document(const std::string& first, const std::string& second) {
  return std::string(lfmt_R5Signature()) + "\r\n\x06\x05" + first + "\r\n\x07" + second + "\r\n\x08\r\n";
}

class DocCopy : public ::testing::Test {
 protected:
  void SetUp() override { sys_ResetForTests(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted before they are compared with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDir dir_;
};

TEST_F(DocCopy, PlainCopyReplacesTheTargetAndKeepsTheTime) {
  WriteBytes(dir_.File("from.txt"), "new\r\ntext\r\n");
  WriteBytes(dir_.File("to.txt"), "old\r\n");
  int error = 0;
  // A time far in the past, which a copy made now cannot have by chance.
  ASSERT_EQ(rafcc_SetFileTime(dir_.File("from.txt"), 1200000000), 0);
  ASSERT_EQ(doc_Copy(dir_.File("from.txt"), dir_.File("to.txt"), nullptr, 1), 0);
  EXPECT_EQ(ReadBytes(dir_.File("to.txt")), "new\r\ntext\r\n");
  EXPECT_EQ(rafcc_FileTime(dir_.File("to.txt"), error), 1200000000);
  // No backup of the old target appears here, whereas the filtered copy below leaves one.
  EXPECT_EQ(Names(), (std::vector<std::string>{"from.txt", "to.txt"}));

  // Without the flag the copy is new.
  ASSERT_EQ(doc_Copy(dir_.File("from.txt"), dir_.File("fresh.txt"), nullptr, 0), 0);
  EXPECT_NE(rafcc_FileTime(dir_.File("fresh.txt"), error), 1200000000);
}

TEST_F(DocCopy, AMissingSourceLeavesTheTargetAlone) {
  WriteBytes(dir_.File("to.txt"), "old\r\n");
  Reports reports;
  EXPECT_EQ(doc_Copy(dir_.File("missing.txt"), dir_.File("to.txt"), nullptr, 0), -1);
  EXPECT_EQ(ReadBytes(dir_.File("to.txt")), "old\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"to.txt"}));
  // A source name that cannot be resolved at all fails in the same way as a missing file.
  EXPECT_EQ(doc_Copy("KVDOC_UNSET_NAME:x", dir_.File("to.txt"), nullptr, 0), -1);
}

TEST_F(DocCopy, FilteredCopyGoesEntryByEntryAndKeepsABackup) {
  WriteBytes(dir_.File("from.r5"), R5Document("Section", "body text"));
  WriteBytes(dir_.File("to.r5"), "old\r\n");
  UpperFilter filter;
  ASSERT_EQ(doc_Copy(dir_.File("from.r5"), dir_.File("to.r5"), &filter, 0), 0);
  // The filter is asked with the source's URL, not with the path that was passed in.
  EXPECT_EQ(filter.asked_url, "file://" + dir_.File("from.r5"));
  EXPECT_EQ(ReadBytes(dir_.File("to.r5")), R5Document("SECTION", "BODY TEXT"));
  // The backup's name replaces the extension instead of adding to it: to.r5 becomes to.BAK.
  EXPECT_EQ(ReadBytes(dir_.File("to.BAK")), "old\r\n");

  // A filter that does not ask for it gets a plain copy.
  UpperFilter plain;
  plain.needs = 0;
  ASSERT_EQ(doc_Copy(dir_.File("from.r5"), dir_.File("copy.r5"), &plain, 0), 0);
  EXPECT_EQ(ReadBytes(dir_.File("copy.r5")), R5Document("Section", "body text"));
  // A count of 0 proves that no entry went through the filter.
  EXPECT_EQ(plain.count, 0);
}

TEST_F(DocCopy, AFilteredCopyWhoseWriterFailsLeavesTheOldTargetByteIdentical) {
  WriteBytes(dir_.File("from.r5"), R5Document("Section", "body text"));
  std::string old = R5Document("Old", "old body");
  WriteBytes(dir_.File("to.r5"), old);
  ::chmod(dir_.File("to.r5").c_str(), 0640);
  UpperFilter filter;
  // The first entry is still good, so the failure comes in the middle of the document and not
  // before anything has been handed to the writer.
  filter.fail_at = 2;
  Reports reports;
  EXPECT_EQ(doc_Copy(dir_.File("from.r5"), dir_.File("to.r5"), &filter, 0), -1);
  EXPECT_EQ(ReadBytes(dir_.File("to.r5")), old);
  struct stat status;
  ASSERT_EQ(::stat(dir_.File("to.r5").c_str(), &status), 0);
  // The mask drops the file type bits and leaves the permissions, which have to survive the failed
  // copy as well.
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  // Neither a temporary file nor a backup remains, since the old document was never replaced.
  EXPECT_EQ(Names(), (std::vector<std::string>{"from.r5", "to.r5"}));
  ASSERT_FALSE(reports.texts.empty());
  EXPECT_EQ(reports.texts[0], "Can not save as R5, not compatible object");

  // A new target that could not be written does not stay behind.
  EXPECT_EQ(doc_Copy(dir_.File("from.r5"), dir_.File("new.r5"), &filter, 0), -1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"from.r5", "to.r5"}));
}

TEST_F(DocCopy, WriteProtectionOfTheTargetAndItsDirectoryHolds) {
  WriteBytes(dir_.File("from.txt"), "new\r\n");
  WriteBytes(dir_.File("ro.txt"), "old\r\n");
  ::chmod(dir_.File("ro.txt").c_str(), 0444);
  Reports reports;
  // Replacing by rename would get past a read-only file, because that needs only the directory to
  // be writable. The copy therefore has to honour the target's own mode.
  EXPECT_EQ(doc_Copy(dir_.File("from.txt"), dir_.File("ro.txt"), nullptr, 0), -1);
  EXPECT_EQ(ReadBytes(dir_.File("ro.txt")), "old\r\n");
  ASSERT_EQ(reports.texts.size(), 1u);
  EXPECT_EQ(reports.texts[0], "Permission denied: " + dir_.File("ro.txt"));
  ::chmod(dir_.File("ro.txt").c_str(), 0644);

  // A writable document in a protected directory is still replaced: the
  // directory is lifted for the file beside it and protected again.
  ::mkdir(dir_.File("rodir").c_str(), 0755);
  WriteBytes(dir_.File("rodir/t.txt"), "old\r\n");
  ::chmod(dir_.File("rodir").c_str(), 0555);
  EXPECT_EQ(doc_Copy(dir_.File("from.txt"), dir_.File("rodir/t.txt"), nullptr, 0), 0);
  EXPECT_EQ(ReadBytes(dir_.File("rodir/t.txt")), "new\r\n");
  struct stat status;
  ASSERT_EQ(::stat(dir_.File("rodir").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0555u);
  // One entry means that t.txt is alone: nothing made beside it during the copy was left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.File("rodir")),
                          std::filesystem::directory_iterator()),
            1);
  ::chmod(dir_.File("rodir").c_str(), 0755);
}

// Writing through the link would change real.txt, and renaming over it would turn the link into a
// plain file. The copy is refused instead, with one report that gives the link's own URL.
TEST_F(DocCopy, ALinkIsNeverCopiedOnto) {
  WriteBytes(dir_.File("from.txt"), "x\r\n");
  WriteBytes(dir_.File("real.txt"), "real\r\n");
  ASSERT_EQ(::symlink(dir_.File("real.txt").c_str(), dir_.File("link.txt").c_str()), 0);
  Reports reports;
  EXPECT_EQ(doc_Copy(dir_.File("from.txt"), dir_.File("link.txt"), nullptr, 0), -1);
  ASSERT_EQ(reports.texts.size(), 1u);
  EXPECT_EQ(reports.texts[0], "Can not copy to link: file://" + dir_.File("link.txt"));
  EXPECT_EQ(ReadBytes(dir_.File("real.txt")), "real\r\n");
}

}  // namespace
