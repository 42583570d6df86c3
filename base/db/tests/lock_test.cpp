/*
 * Checks the lock functions within one process, by their results, state texts and the exact bytes
 * they leave on disk. The first tests feed plain strings to the naming, parsing and formatting
 * functions; the LockFiles tests then take and release locks in a DbTree, with other users played
 * mostly by lists written through WriteRaw. A lock puts a line into a list beside the document, an
 * unlock takes it out, and the list goes with its last line. Times are compared as of the test's
 * start minute, since the clock can move on during a run.
 */
#include "base/db/lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "base/db/tests/db_fixture.h"
#include "base/sys/tests/sys_test_util.h"
#include "base/sys/sys_time.h"

namespace {

using dbtest::DbTree;
using dbtest::RawExists;
using dbtest::ReadRaw;
using dbtest::Reports;
using dbtest::WriteRaw;

// The extension decides the names: with three letters the last becomes '_' or '$', a one-letter
// one gets the mark appended, and none at all gives three marks. So doc.txt and doc.txx share
// doc.tx_, which is why a line must also name its file. The dot in /s.d/ belongs to the directory
// and does not count.
TEST(LockLineTest, FileNamesBesideTheLockedFile) {
  struct Case {
    const char* file;
    const char* list;
    const char* guard;
  };
  const Case cases[] = {
      {"/s/doc.txt", "/s/doc.tx_", "/s/doc.tx$"},  {"/s/doc.txx", "/s/doc.tx_", "/s/doc.tx$"},
      {"/s/doc.c", "/s/doc.c_", "/s/doc.c$"},      {"/s/doc", "/s/doc.___", "/s/doc.$$$"},
      {"/s.d/doc", "/s.d/doc.___", "/s.d/doc.$$$"}, {"/w/cillock.cil", "/w/cillock.ci_", "/w/cillock.ci$"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lock_EntryFileName(c.file, 0), c.list);
    EXPECT_EQ(lock_EntryFileName(c.file, 1), c.guard);
  }
  EXPECT_EQ(lock_Pattern("/s/"), "/s/*.??_");
  for (const char* name : {"doc.tx_", "doc.c_", "doc.___", "cillock.ci_"}) EXPECT_EQ(lock_MatchesPattern(name), 1) << name;
  for (const char* name : {"doc.txt", "doc.tx$", "doc_", ".tx_", "doc.abcd_"}) EXPECT_EQ(lock_MatchesPattern(name), 0) << name;
  // What a directory holds while locks are taken in it, and what else.
  for (const char* name : {"doc.tx_", "doc.tx$", "doc.___", "doc.$$$", "cil.ci$_4711.0", "cil.ci$_4711.stale",
                           "cil.c_4711_93.ci_"})
    EXPECT_TRUE(lock_IsLockFileName(name)) << name;
  for (const char* name : {"doc.txt", "doc.t_x", "doc_", ".tx_", "doc.abcd_", "a.b_c.txt", "doc", "notes.md$_old",
                           "report.v1__x"})
    EXPECT_FALSE(lock_IsLockFileName(name)) << name;
}

TEST(LockLineTest, FieldsOfBothFormsAndStateTexts) {
  const dbtest::MinuteOfStart minute;
  // A quoted line is a kind letter followed by user, time, file name and stamp, as fields 0 to 3.
  // The old form further down has no quotes, name or stamp, and its time takes in the blank
  // between date and hour.
  const std::string quoted = "w\"jdoe\" \"2024-05-01 13:45\" \"doc.txt\" \"77\"";
  bool old = true;
  EXPECT_EQ(lock_Field(quoted, 0, &old), "jdoe");
  EXPECT_FALSE(old);
  EXPECT_EQ(lock_Field(quoted, 1), "2024-05-01 13:45");
  EXPECT_EQ(lock_Field(quoted, 2), "doc.txt");
  EXPECT_EQ(lock_Field(quoted, 3), "77");
  EXPECT_EQ(lock_Field("w\"jdoe\" \"2024", 1), "") << "no closing quote";

  const std::string unquoted = "wjdoe 2024-05-01 13:45";
  const std::string name = "doc.txt";
  EXPECT_EQ(lock_Field(unquoted, 0, &old), "jdoe");
  EXPECT_TRUE(old);
  EXPECT_EQ(lock_Field(unquoted, 1), "2024-05-01 13:45");
  // An old line names no file, so the caller hands in the name to get for field 2. Without it, and
  // for the stamp in field 3, the whole line comes back instead of an empty string, which a caller
  // must not mistake for a name or stamp.
  EXPECT_EQ(lock_Field(unquoted, 2, nullptr, &name), "doc.txt");
  EXPECT_EQ(lock_Field(unquoted, 2), unquoted);
  EXPECT_EQ(lock_Field(unquoted, 3), unquoted);

  std::string text;
  lock_StateText(quoted, &text, 2);
  EXPECT_EQ(text, "locked by jdoe 2024-05-01 13:45");
  lock_StateText(unquoted, &text, 2);
  EXPECT_EQ(text, "locked by jdoe 2024-05-01 13:45");
  lock_StateText("d\"x\" \"t\" \"doc.txt\" \"\"", &text, 2);
  EXPECT_EQ(text, "locked by another process, try again");
  lock_StateText("w\"\" \"2024-05-01 13:45\" \"doc.txt\" \"\"", &text, 2);
  EXPECT_EQ(text, "locked by unknown user 2024-05-01 13:45");
  const std::pair<int, const char*> states[] = {
      {0, "not locked"}, {1, "locked by another process, try again"}, {4, "not locked"},
      {5, "not free from locked documents"}};
  for (const auto& [state, expected] : states) {
    lock_StateText("", &text, state);
    EXPECT_EQ(text, expected);
  }
  lock_StateText(quoted, nullptr, 2);

  std::string user, date, time;
  lock_ParseOwner("locked by jdoe 2024-05-01 13:45", &user, &date, &time);
  EXPECT_EQ(user + "|" + date + "|" + time, "jdoe|2024-05-01|13:45");
  // The user part may hold a blank, so date and time have to be the last two words; a split at the
  // first blank would give the user as "unknown".
  lock_ParseOwner("locked by unknown user 2024-05-01 13:45", &user, &date, &time);
  EXPECT_EQ(user + "|" + date + "|" + time, "unknown user|2024-05-01|13:45");

  std::string stamp;
  // An empty stamp passed by pointer is filled with a new one that the caller gets back; a null
  // pointer leaves the field empty. An empty user, as in the last check, stands for the current
  // one.
  std::string line = lock_FormatEntry("doc.txt", 'D', "jdoe", &stamp);
  EXPECT_FALSE(stamp.empty());
  EXPECT_EQ(minute.AsOfStart(line), "D\"jdoe\" \"" + minute.Start() + "\" \"doc.txt\" \"" + stamp + "\"");
  EXPECT_EQ(minute.AsOfStart(lock_FormatEntry("a", 'w', "", nullptr)),
            "w\"" + sys_UserId() + "\" \"" + minute.Start() + "\" \"a\" \"\"");
}

// Names and expected texts for locks in one directory. Line leaves out the line end, so callers
// add \r\n themselves. The minute is taken when the fixture is built, before the test writes a
// line, so Written can map a later minute back to it.
class LockFiles : public ::testing::Test {
 protected:
  // What the code wrote, read with the test's start minute.
  std::string Written(const std::string& text) const { return minute.AsOfStart(text); }
  const std::string& Start() const { return minute.Start(); }
  std::string Doc(const std::string& name = "doc.txt") const { return db.Path(name); }
  std::string List() const { return db.Path("doc.tx_"); }
  std::string Line(char kind, const std::string& user, const std::string& name, const std::string& stamp) const {
    return std::string(1, kind) + "\"" + user + "\" \"" + Start() + "\" \"" + name + "\" \"" + stamp + "\"";
  }
  dbtest::MinuteOfStart minute;
  DbTree db;
};

TEST_F(LockFiles, LockWritesOneLineAndLeavesNoGuard) {
  Reports reports;
  std::string state;
  std::string stamp = "s1";
  ASSERT_EQ(lock_Lock(Doc(), 'w', true, &state, "", "", "", "", &stamp), 0);
  EXPECT_EQ(Written(ReadRaw(List())), Line('w', sys_UserId(), "doc.txt", "s1") + "\r\n");
  EXPECT_EQ(Written(state), "locked by " + sys_UserId() + " " + Start());
  EXPECT_FALSE(RawExists(db.Path("doc.tx$")));

  // The same user, kind and stamp: the line is written anew, once.
  ASSERT_EQ(lock_Lock(Doc(), 'w', true, &state, "", "", "", "", &stamp), 0);
  EXPECT_EQ(Written(ReadRaw(List())), Line('w', sys_UserId(), "doc.txt", "s1") + "\r\n");
  // Another stamp is refused.
  std::string other = "s2";
  // The user alone does not make a lock one's own: the list holds s1, so s2 from the same user
  // gets the same -2 as a stranger would, and the state names this very user.
  EXPECT_EQ(lock_Lock(Doc(), 'w', true, &state, "", "", "", "", &other), -2);
  EXPECT_EQ(Written(state), "locked by " + sys_UserId() + " " + Start());
  // A file whose extension shares the list gets its own line.
  ASSERT_EQ(lock_Lock(Doc("doc.txx"), 'D', true, &state), 0);
  EXPECT_EQ(lock_Query(Doc("doc.txx"), 'D'), 1);
  // Both kind and file must match: doc.txt has only a 'w' line, and the 'D' line in the shared
  // list is doc.txx's, so the answer is 0.
  EXPECT_EQ(lock_Query(Doc(), 'D'), 0);

  std::string owner, line;
  EXPECT_EQ(lock_Query(Doc(), 'w', &owner, &line, &state), 1);
  EXPECT_EQ(owner, sys_UserId());

  // Unlocking one of several rewrites the list; the last one deletes it.
  ASSERT_EQ(lock_Unlock(Doc(), 'w', &state), 0);
  EXPECT_EQ(Written(ReadRaw(List())), Line('D', sys_UserId(), "doc.txx", "") + "\r\n");
  ASSERT_EQ(lock_Unlock(Doc("doc.txx"), 'D', &state), 0);
  EXPECT_FALSE(RawExists(List()));
  // Here -2 means that there was no such line; an unlock that meets another user's line gives -1
  // instead.
  EXPECT_EQ(lock_Unlock(Doc(), 'w', &state), -2);
  EXPECT_EQ(state, "not locked");
  EXPECT_FALSE(RawExists(db.Path("doc.tx$")));

  // A line that names this process (the transient lock of a change): its
  // guard becomes the list, and the unlock takes the list away as its guard.
  ASSERT_EQ(lock_Lock(Doc(), 'd', true, &state), 0);
  EXPECT_EQ(Written(ReadRaw(List())), Line('d', sys_UserId(), "doc.txt", lock_ProcessStamp()) + "\r\n");
  EXPECT_FALSE(RawExists(db.Path("doc.tx$")));
  // With the list already there the guard cannot become it, so this second line has to be added,
  // and the unlock after it must rewrite the list instead of removing it.
  ASSERT_EQ(lock_Lock(Doc("doc.txx"), 'd', true, &state), 0);
  ASSERT_EQ(lock_Unlock(Doc(), 'd', &state), 0);
  EXPECT_EQ(Written(ReadRaw(List())), Line('d', sys_UserId(), "doc.txx", lock_ProcessStamp()) + "\r\n");
  ASSERT_EQ(lock_Unlock(Doc("doc.txx"), 'd', &state), 0);
  EXPECT_EQ(state, "not locked");
  EXPECT_FALSE(RawExists(List()));
  EXPECT_FALSE(RawExists(db.Path("doc.tx$")));
  EXPECT_EQ(reports.All(), "");
}

// The unlock reads the list once: whatever ends its lines, a list holding
// only this process's line goes whole, and one holding other lines too (long
// enough to take more than one read) keeps them, in their order.
TEST_F(LockFiles, AnUnlockReadsTheListWhateverItsLineEnds) {
  Reports reports;
  const std::string own = Line('d', sys_UserId(), "doc.txt", lock_ProcessStamp());
  // Blank lines and a missing line end must not count as other entries, or the unlock would leave
  // a list behind with no lock in it.
  const std::string ends[] = {own + "\r\n", own + "\n", own, "\r\n" + own + "\r\n\r\n", own + "\r\n\n"};
  std::string state;
  for (const std::string& text : ends) {
    WriteRaw(List(), text);
    EXPECT_EQ(lock_Unlock(Doc(), 'd', &state), 0) << text;
    EXPECT_FALSE(RawExists(List())) << text;
    EXPECT_FALSE(RawExists(db.Path("doc.tx$"))) << text;
  }
  std::string before, after;
  // Each line takes about 45 bytes, so the 200 lines come to roughly 9,000, above the 8192
  // asserted below. This process's line goes in the middle, so text on both sides of it has to be
  // carried over.
  for (int i = 0; i < 100; ++i) {
    before += Line('D', "jdoe", "before" + std::to_string(i) + ".txt", "") + "\r\n";
    after += Line('D', "jdoe", "after" + std::to_string(i) + ".txt", "") + "\r\n";
  }
  const std::string others = before + after;
  ASSERT_GT(others.size(), 8192u);
  WriteRaw(List(), before + own + "\r\n" + after);
  EXPECT_EQ(lock_Unlock(Doc(), 'd', &state), 0);
  EXPECT_EQ(ReadRaw(List()), others);
  EXPECT_FALSE(RawExists(db.Path("doc.tx$")));
  EXPECT_EQ(reports.All(), "");
}

// A list this process made by its lock is taken back by the unlock without
// being read, unless it changed since: another process's line, appended or
// renamed in with a new list, stays; so does a list made anew that holds
// this very line again, and one that another process put in place with the
// size this process's list had.
TEST_F(LockFiles, AnUnlockOfAListThisProcessMadeKeepsWhatCameInSince) {
  Reports reports;
  const std::string own = Line('d', sys_UserId(), "doc.txt", lock_ProcessStamp());
  const std::string other = Line('D', "jdoe", "doc.txt", "") + "\r\n";
  struct Case {
    // Alters the list between lock and unlock and returns the text that must remain after the
    // unlock; an empty string means that the list must be gone.
    const char* what;
    std::string (*change)(const std::string& list, const std::string& own, const std::string& other);
  };
  const Case cases[] = {
      {"nothing", [](const std::string&, const std::string&, const std::string&) { return std::string(); }},
      {"a line appended",
       [](const std::string& list, const std::string&, const std::string& other) {
         std::FILE* out = std::fopen(list.c_str(), "ab");
         std::fputs(other.c_str(), out);
         std::fclose(out);
         return other;
       }},
      {"a new list renamed in",
       [](const std::string& list, const std::string& own, const std::string& other) {
         WriteRaw(list + ".new", other + own + "\r\n");
         ::rename((list + ".new").c_str(), list.c_str());
         return other;
       }},
      {"the same line in a new list",
       [](const std::string& list, const std::string& own, const std::string&) {
         WriteRaw(list + ".new", own + "\r\n");
         ::rename((list + ".new").c_str(), list.c_str());
         return std::string();
       }},
      // What another process does to the list, of the very size this one's
      // had: only the file itself tells that it is no longer the list.
      {"another process's line of the same size renamed in",
       [](const std::string& list, const std::string& own, const std::string&) {
         std::string same = own;
         same[0] = 'D';
         // Flipping the lowest bit changes the first letter of the user but not the length: an r
         // becomes an s. With the kind changed as well, the line is another's although the size
         // matches to the byte.
         same[same.find('"') + 1] ^= 1;  // another user of the same length
         systest::InAnotherProcess([&] {
           WriteRaw(list + ".new", same + "\r\n");
           if (::rename((list + ".new").c_str(), list.c_str()) != 0) ::_exit(1);
         });
         return same + "\r\n";
       }},
      {"the list deleted and made anew by another process, of the same size",
       [](const std::string& list, const std::string& own, const std::string&) {
         std::string same = own;
         // The last character is the closing quote, so size() - 2 is the end of the stamp. A file
         // system may give the new file the inode number of the deleted one, so number and size
         // together need not show the change.
         same[same.size() - 2] ^= 1;  // another process's stamp of the same length
         systest::InAnotherProcess([&] {
           if (::unlink(list.c_str()) != 0) ::_exit(1);
           WriteRaw(list, same + "\r\n");
         });
         return same + "\r\n";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string state;
    // A list left by the case before would keep the lock from making its own, and the case would
    // then test an ordinary rewrite.
    ASSERT_FALSE(RawExists(List()));
    ASSERT_EQ(lock_Lock(Doc(), 'd', true, &state), 0);
    ASSERT_EQ(ReadRaw(List()), own + "\r\n");
    const std::string left = c.change(List(), own, other);
    // The unlock succeeds even where the other process's change has already removed this line:
    // nothing of this lock is left, and what is there belongs to someone else.
    EXPECT_EQ(lock_Unlock(Doc(), 'd', &state), 0);
    if (left.empty()) {
      EXPECT_FALSE(RawExists(List()));
    } else {
      EXPECT_EQ(ReadRaw(List()), left);
    }
    EXPECT_FALSE(RawExists(db.Path("doc.tx$")));
    ::unlink(List().c_str());
  }
  EXPECT_EQ(reports.All(), "");
}

TEST_F(LockFiles, AnotherUsersLockRefuses) {
  WriteRaw(List(), "wjdoe 2024-05-01 13:45\r\n");
  std::string state;
  EXPECT_EQ(lock_Lock(Doc(), 'w', true, &state), -2);
  EXPECT_EQ(state, "locked by jdoe 2024-05-01 13:45");
  EXPECT_EQ(lock_Unlock(Doc(), 'w', &state), -1);
  EXPECT_EQ(state, "locked by jdoe 2024-05-01 13:45");
  EXPECT_EQ(ReadRaw(List()), "wjdoe 2024-05-01 13:45\r\n");

  // The engine may remove it for that user; that leaves a warning.
  Reports reports;
  // The fifth argument names the user whose lock is to go. Without it the same call has just
  // returned -1 and left the list as it was.
  EXPECT_EQ(lock_Unlock(Doc(), 'w', &state, "jdoe"), 0);
  EXPECT_FALSE(RawExists(List()));
  ASSERT_EQ(reports.levels, std::vector<int>{MSG_WARNING});
  EXPECT_EQ(reports.texts[0], "doc.txt: lock of jdoe removed by " + sys_UserId());
}

// A list that holds no lock line, or that is no file at all, is reported as
// what it is and by its name; it names no holder.
TEST_F(LockFiles, AListThatCannotBeReadIsNamed) {
  const std::string garbage = "Lock list is unreadable: " + List() + "\n";
  const std::string fifo = "Open file: " + List() + ": not a regular file\n";
  struct Case {
    const char* content;  // null: a FIFO
    std::string message;
  };
  const Case cases[] = {
      {"garbage garbage\r\n", garbage},
      {"w\"jdoe\" \"2024\r\n", garbage},
      {nullptr, fifo},
  };
  for (const Case& c : cases) {
    if (c.content != nullptr) {
      WriteRaw(List(), c.content);
    } else {
      // Opening a FIFO for reading normally blocks until a writer comes, so the lock has to notice
      // the file type, or the test would hang here.
      ASSERT_EQ(::mkfifo(List().c_str(), 0666), 0);
    }
    Reports reports;
    std::string state;
    EXPECT_EQ(lock_Lock(Doc(), 'w', true, &state), -1);
    EXPECT_EQ(state, "not locked");
    EXPECT_EQ(reports.All(), c.message);
    EXPECT_FALSE(RawExists(db.Path("doc.tx$")));
    ::unlink(List().c_str());
  }
}

TEST_F(LockFiles, NamesThatWouldBreakTheLineCannotBeLocked) {
  // A quote would end the field early, so that a"b.txt would be read back as a. Tab and DEL are
  // control characters and are refused in the same way.
  for (const std::string& name : {std::string("a\"b.txt"), std::string("a\tb.txt"), std::string("a\x7f.txt")}) {
    Reports reports;
    std::string state;
    EXPECT_EQ(lock_Lock(db.Path(name), 'w', true, &state), -1);
    EXPECT_EQ(state, "not locked");
    EXPECT_EQ(reports.All(), "File cannot be locked: " + name + "\n");
  }
  Reports reports;
  std::string state;
  // The eighth argument is the user, which goes into a quoted field too; written as it is, this
  // value would close that field and open another.
  EXPECT_EQ(lock_Lock(Doc(), 'w', true, &state, "", "", "", "evil\" \"x"), -1);
  EXPECT_EQ(reports.All(), "User cannot be locked: evil\" \"x\n");
  EXPECT_FALSE(RawExists(List()));
}

TEST_F(LockFiles, ALockRefusedForItsVersionKeepsTheUsersOwnLine) {
  db.Base({"%p {root} w "});
  db.Product("p", {"+w-"});
  db.Work("p", "w", {"$doc.txt;1-w-"});
  std::string stamp = "mine";
  std::string state;
  // This lock names no product or version and is taken before jdoe's version lock exists. The
  // second call names both, so wp/cillock.ci_, the list of cillock.cil, decides: -2, although user
  // and stamp match the line already there. Undoing the attempt must not remove that older line.
  ASSERT_EQ(lock_Lock(db.Path("wp/doc.txt"), 'w', true, &state, "", "", "", "", &stamp), 0);
  std::string before = ReadRaw(db.Path("wp/doc.tx_"));
  WriteRaw(db.Path("wp/cillock.ci_"), Line('w', "jdoe", "cillock.cil", "") + "\r\n");
  EXPECT_EQ(lock_Lock(db.Path("wp/doc.txt"), 'w', true, &state, "p", "w", db.Root(), "", &stamp), -2);
  EXPECT_EQ(state, "locked by jdoe " + Start());
  EXPECT_EQ(ReadRaw(db.Path("wp/doc.tx_")), before);
}

// A transient lock's line is made from its guard in one rename that never
// replaces a list: a list another process wrote is read and decides, and a
// version another user locked takes back the line just made, leaving no
// list and no guard.
TEST_F(LockFiles, ATransientLockMadeFromItsGuardYieldsToWhatOthersHold) {
  db.Base({"%p {root} w "});
  db.Product("p", {"+w-"});
  db.Work("p", "w", {"$doc.txt;1-w-"});
  const std::string list = db.Path("wp/doc.tx_");
  const std::string version_list = db.Path("wp/cillock.ci_");
  struct Case {
    const char* held;
    std::string list_before, version_before;
    int result;
  };
  const std::string theirs = Line('D', "jdoe", "doc.txt", "") + "\r\n";
  const Case cases[] = {
      {"nothing", "", "", 0},
      {"another user's lock of the file", theirs, "", -2},
      {"another user's lock of the version", "", Line('w', "jdoe", "cillock.cil", "") + "\r\n", -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    ::unlink(list.c_str());
    ::unlink(version_list.c_str());
    if (!c.list_before.empty()) WriteRaw(list, c.list_before);
    if (!c.version_before.empty()) WriteRaw(version_list, c.version_before);
    std::string state;
    EXPECT_EQ(lock_Lock(db.Path("wp/doc.txt"), 'd', true, &state, "p", "w", db.Root()), c.result);
    if (c.result == 0) {
      const std::string line = ReadRaw(list);
      EXPECT_TRUE(line.starts_with("d\"" + sys_UserId() + "\"")) << line;
      EXPECT_NE(line.find(lock_ProcessStamp()), std::string::npos) << line;
      ASSERT_EQ(lock_Unlock(db.Path("wp/doc.txt"), 'd', &state), 0);
    } else {
      EXPECT_EQ(state, "locked by jdoe " + Start());
      // A refused lock leaves a list only where the case had put one, and then with jdoe's line
      // alone, without this process's line beside it.
      EXPECT_EQ(RawExists(list), !c.list_before.empty());
      if (!c.list_before.empty()) {
        EXPECT_EQ(ReadRaw(list), c.list_before);
      }
    }
    EXPECT_FALSE(RawExists(list) && c.list_before.empty()) << "a line of this process stayed";
    EXPECT_FALSE(RawExists(db.Path("wp/doc.tx$"))) << "the guard stayed";
  }
}

TEST_F(LockFiles, VersionLocksCheckTheDocumentsOfTheVersion) {
  db.Base({"%p {root} w "});
  db.Product("p", {"+w-"});
  // doc.txt and kept.txt both get a 'D' line of jdoe, but only doc.txt is reported below; apart
  // from their names, the two entries differ in the 3 at the end.
  db.Work("p", "w", {"$doc.txt;1-w-", "$kept.txt;1-w-3", "$other.txt;1-w-"});
  WriteRaw(db.Path("wp/doc.tx_"), Line('D', "jdoe", "doc.txt", "") + "\r\n");
  WriteRaw(db.Path("wp/kept.tx_"), Line('D', "jdoe", "kept.txt", "") + "\r\n");

  std::string state;
  {
    Reports reports;
    // The fifth argument decides whether the documents count: with 1, jdoe's line on doc.txt
    // refuses the version lock, while 2 and 0 below succeed with that same line still in place.
    EXPECT_EQ(lock_LockVersion('w', "p", "w", db.Root(), 1, &state), -2);
    EXPECT_EQ(state, "not free from locked documents");
    EXPECT_EQ(reports.All(), "doc.txt: file is locked by jdoe " + Start() + "\n");
    EXPECT_FALSE(RawExists(db.Path("wp/cillock.ci_"))) << "the version lock is taken back";
  }
  {
    Reports reports;
    ASSERT_EQ(lock_LockVersion('w', "p", "w", db.Root(), 2, &state), 0);
    EXPECT_EQ(reports.All(), "");
    std::string owner, line;
    EXPECT_EQ(lock_QueryVersion("p", "w", db.Root(), 'w', &owner, &line, &state), 1);
    EXPECT_EQ(owner, sys_UserId());
    EXPECT_EQ(lock_LockVersion('w', "p", "w", db.Root(), 0, &state), 0) << "this user's own lock";
    ASSERT_EQ(lock_UnlockVersion('w', "p", "w", db.Root(), &state), 0);
  }
  WriteRaw(db.Path("wp/cillock.ci_"), Line('D', "jdoe", "cillock.cil", "") + "\r\n");
  // Passing 0 lets locked documents go by, but not the version's own list: jdoe's 'D' line there
  // refuses a 'w'.
  EXPECT_EQ(lock_LockVersion('w', "p", "w", db.Root(), 0, &state), -2);
  EXPECT_EQ(state, "locked by jdoe " + Start());
  EXPECT_EQ(lock_CheckVersion("p", "nosuch", false), -1);
  EXPECT_EQ(lock_CheckVersion("nosuch", "w", false), -1);

  Reports reports;
  // bad.txt is not a document of the version, yet its list in the directory makes the check fail.
  // The line has all four fields but an empty name, so it cannot be matched to a file, and it
  // refuses instead of being skipped.
  WriteRaw(db.Path("wp/bad.tx_"), "w\"x\" \"t\" \"\" \"\"\r\n");
  EXPECT_EQ(lock_CheckVersion("p", "w", true), -2);
  EXPECT_EQ(reports.All(), "damaged lock list: " + db.Path("wp/bad.tx_") + ": line 1 ('w\"x\" \"t\" \"\" \"\"'): it names no file\n");
}

TEST_F(LockFiles, LockListsAreRecognised) {
  // The second line lacks the stamp field and the list still counts. Recognition goes by content
  // and wants the quoted form: the old line in b.tx_ gives 0, although lock_Lock honours such a
  // line.
  WriteRaw(db.Path("a.tx_"), Line('w', "u", "a.txt", "1") + "\r\n" + "w\"u\" \"t\" \"a.txt\"\r\n");
  WriteRaw(db.Path("b.tx_"), "wjdoe 2024-05-01 13:45\r\n");
  WriteRaw(db.Path("c.tx_"), "");
  EXPECT_EQ(lock_IsLockFile(db.Path("a.tx_")), 1);
  EXPECT_EQ(lock_IsLockFile(db.Path("b.tx_")), 0);
  EXPECT_EQ(lock_IsLockFile(db.Path("c.tx_")), 0);
  EXPECT_EQ(lock_IsLockFile(db.Path("none.tx_")), 0);
}

}  // namespace
