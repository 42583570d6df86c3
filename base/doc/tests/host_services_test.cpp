// Host services: the registered instances, the default answers (no file is
// ever an image), and the system calls on 16-bit names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/doc/format_detect.h"
#include "base/doc/host_services.h"
#include "base/doc/tests/doc_test_util.h"

namespace {

// Instances form a linked list with the newest in front. Creating one registers it and destroying
// it takes it out, while unregistering by hand leaves the object alive with its owner.
TEST(HostServicesTest, InstancesAreListedForTheirLife) {
  // The list is shared by the process, so an instance left over from another test would upset the
  // checks of order below.
  ASSERT_EQ(HostServices_First(), nullptr);
  auto first = HostServices_NewDefault();
  auto second = HostServices_NewDefault();
  EXPECT_EQ(HostServices_First(), second.get());
  EXPECT_EQ(second->next(), first.get());

  EXPECT_EQ(HostServices_Unregister(first.get()), first.get());
  EXPECT_EQ(HostServices_Unregister(first.get()), nullptr) << "a second unregistering changes nothing";
  EXPECT_EQ(HostServices_First(), second.get());
  EXPECT_EQ(second->next(), nullptr);
  EXPECT_EQ(HostServices_Unregister(nullptr), nullptr);

  // Registering again puts the instance in front, ahead of second, although it was created
  // earlier.
  EXPECT_EQ(HostServices_Register(first.get()), first.get());
  EXPECT_EQ(HostServices_Register(first.get()), first.get()) << "registering twice makes no cycle";
  EXPECT_EQ(HostServices_First(), first.get());
  EXPECT_EQ(first->next(), second.get());
  EXPECT_EQ(second->next(), nullptr);

  first.reset();
  EXPECT_EQ(HostServices_First(), second.get());
  second.reset();
  EXPECT_EQ(HostServices_First(), nullptr);
}

TEST(HostServicesTest, KindDetectionNeverFindsAnImage) {
  doctest::TempDir dir;
  const std::string png = dir.File("picture.png");
  // These eight bytes are the real PNG signature, so the answer 0 comes from the default services
  // and not from poor test data.
  doctest::WriteBytes(png, std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(HostServices_NewDefault()->IsImage(png), 0);
  // Runs once with a readable file and once with an empty path; neither the content nor the .png
  // extension may lead to an image kind.
  for (const std::string& path : {png, std::string()}) {
    int kind = DOC_UNKNOWN;
    fmt_DetectKind(kind, "picture.png", path, "\x89PNG", "");
    EXPECT_EQ(kind, DOC_FLAT) << path;
  }
  EXPECT_EQ(HostServices_First(), nullptr) << "the instance asked is gone again";
}

// Deleting a file that does not exist answers 0, and 1 is returned only once the file is really
// there. GetEnv likewise uses its return value to tell an unset variable from one that was found.
TEST(HostServicesTest, SystemCallsOnWideNames) {
  doctest::TempDir dir;
  const WString name(dir.File("gone.txt"));
  EXPECT_EQ(SysCalls::FileExists(name), 0);
  EXPECT_EQ(SysCalls::DeleteFile(name), 0);
  doctest::WriteBytes(dir.File("gone.txt"), "x");
  EXPECT_EQ(SysCalls::FileExists(name), 1);
  EXPECT_EQ(SysCalls::DeleteFile(name), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.File("gone.txt")));

  WString value;
  EXPECT_EQ(SysCalls::GetEnv(WString("KVDOC_HOST_UNSET"), value), 0);
  SysCalls::SetEnv(WString("KVDOC_HOST_SET"), WString("on"));
  ASSERT_EQ(SysCalls::GetEnv(WString("KVDOC_HOST_SET"), value), 1);
  EXPECT_EQ(value.ToEscaped(), "on");
}

}  // namespace
