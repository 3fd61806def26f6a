/*
 * Runs PrepareUserSettings on real files and checks both what it returns and what it leaves on
 * disk. Every test starts from a fresh temporary tree with a template under share and a user path
 * under config/sonavi that does not exist yet. A test brings the user's side into some state,
 * makes the call, then compares the file, made, problem and setAside fields and the bytes of the
 * files. An empty file path in the result means that no settings file can be used.
 */
#include "sim/user_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "sim/settings_file.h"

namespace sonavi::sim {
namespace {

namespace fs = std::filesystem;

// Put and Get open their streams in binary mode because whole files are compared with this text
// byte for byte, CRLF line ends included.
constexpr std::string_view kTemplate = "[Sonavi]\r\nexploredx=477\r\nms_vista=0\r\n[end of settings]\r\n";

class UserSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep parallel runs apart. A tree left under the same name
    // by an earlier run is cleared first.
    root_ = fs::temp_directory_path() / ("sonavi-user-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    template_ = root_ / "share" / "Sonavi.ini";
    fs::create_directories(template_.parent_path());
    Put(template_, kTemplate);
    // The folders above this path are left unmade, so that the first-run test sees them being
    // created.
    file_ = root_ / "config" / "sonavi" / "Sonavi.ini";
  }
  void TearDown() override {
    std::error_code ec;
    // A test that stops early can leave config without write permission, and remove_all could then
    // not empty it. The error code covers tests in which config does not exist.
    fs::permissions(root_ / "config", fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }
  static void Put(const fs::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  static std::string Get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path root_;
  fs::path template_;
  fs::path file_;
};

TEST_F(UserSettingsTest, FirstRunMakesTheFolderAndCopiesTheTemplateOnce) {
  const UserSettings first = PrepareUserSettings(file_, template_);
  EXPECT_EQ(first.file, file_);
  EXPECT_TRUE(first.made);
  EXPECT_TRUE(first.problem.empty()) << first.problem;
  EXPECT_EQ(Get(file_), kTemplate);

  // The user's changes are kept by the next run.
  SettingsFile settings(first.file);
  // 600 replaces the template's 477, so a second copy of the template would show below as 477.
  ASSERT_EQ(settings.Write("exploredx=", 600), SettingsWriteResult::kWritten);
  const UserSettings second = PrepareUserSettings(file_, template_);
  EXPECT_FALSE(second.made);
  EXPECT_TRUE(second.problem.empty());
  int value = 0;
  SettingsFile(second.file).ReadInt("exploredx=", value);
  EXPECT_EQ(value, 600);
}

TEST_F(UserSettingsTest, AMissingTemplateGivesAFileThatTakesEveryKey) {
  const UserSettings made = PrepareUserSettings(file_, root_ / "share" / "missing.ini");
  ASSERT_TRUE(made.made);
  EXPECT_EQ(Get(file_), kMinimalSettings);
  EXPECT_EQ(SettingsFile(file_).Write("animadx=", 500), SettingsWriteResult::kWritten);
}

TEST_F(UserSettingsTest, AFileThatIsNotSettingsIsKeptAsBadAndReplaced) {
  struct Case {
    std::string_view name;
    std::string_view content;
  };
  // The binary row passes its length, 28, because a plain literal would be cut at its first zero
  // byte.
  const Case cases[] = {
      {"empty", ""},
      {"ten bytes", "exploredx="},
      {"no end marker", "exploredx=480\r\nanimadx=400\r\n"},
      {"binary", std::string_view("\x7f"
                                  "ELF\0\0\0\x01 not settings at all",
                                  28)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous row's .bad file too; with it in place this row's file would be set
    // aside as .bad.2.
    fs::remove_all(file_.parent_path());
    fs::create_directories(file_.parent_path());
    Put(file_, c.content);
    const UserSettings prepared = PrepareUserSettings(file_, template_);
    fs::path bad = file_;
    bad += ".bad";
    EXPECT_EQ(prepared.setAside, bad);
    EXPECT_EQ(Get(bad), c.content);
    EXPECT_EQ(Get(file_), kTemplate);
    EXPECT_EQ(prepared.file, file_);
    EXPECT_NE(prepared.problem.find(bad.string()), std::string::npos) << prepared.problem;
  }
}

TEST_F(UserSettingsTest, AnEarlierBadCopyIsNeverOverwritten) {
  fs::create_directories(file_.parent_path());
  fs::path bad = file_;
  bad += ".bad";
  Put(bad, "the first broken file");
  Put(file_, "the second");
  const UserSettings prepared = PrepareUserSettings(file_, template_);
  fs::path second = file_;
  second += ".bad.2";
  EXPECT_EQ(prepared.setAside, second);
  EXPECT_EQ(Get(bad), "the first broken file");
  EXPECT_EQ(Get(second), "the second");
  EXPECT_EQ(Get(file_), kTemplate);
}

TEST_F(UserSettingsTest, NoUsableFolderMeansDefaultsAndOneMessage) {
  if (::geteuid() == 0) {
    // Root writes any folder; the folder that cannot be made stands for it.
  } else {
    fs::create_directories(root_ / "config");
    // config can be listed and entered but not written, so the sonavi folder inside it cannot be
    // made.
    fs::permissions(root_ / "config", fs::perms::owner_read | fs::perms::owner_exec);
    const UserSettings readOnly = PrepareUserSettings(file_, template_);
    EXPECT_TRUE(readOnly.file.empty());
    EXPECT_FALSE(readOnly.problem.empty());
    fs::permissions(root_ / "config", fs::perms::owner_all);
    // The name has to be free, since a plain file is put there next.
    fs::remove_all(root_ / "config");
  }
  // The folder's place is taken by a file.
  Put(root_ / "config", "a file where the folder should be");
  const UserSettings blocked = PrepareUserSettings(file_, template_);
  EXPECT_TRUE(blocked.file.empty());
  EXPECT_NE(blocked.problem.find("could not be made"), std::string::npos) << blocked.problem;
  EXPECT_EQ(Get(root_ / "config"), "a file where the folder should be");

  // An empty path asks for no file at all and still has to yield a message.
  const UserSettings nowhere = PrepareUserSettings({}, template_);
  EXPECT_TRUE(nowhere.file.empty());
  EXPECT_FALSE(nowhere.problem.empty());
}

TEST_F(UserSettingsTest, AnUnreadableOrOddFileIsLeftForTheSettingsFileToReport) {
  // Unlike the broken files above, a folder is not set aside: its path comes back unchanged and
  // without a message.
  fs::create_directories(file_);  // a folder named Sonavi.ini
  const UserSettings prepared = PrepareUserSettings(file_, template_);
  EXPECT_EQ(prepared.file, file_);
  EXPECT_FALSE(prepared.made);
  EXPECT_TRUE(prepared.problem.empty());
  EXPECT_TRUE(fs::is_directory(file_));
}

}  // namespace
}  // namespace sonavi::sim
