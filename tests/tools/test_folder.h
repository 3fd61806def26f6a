#pragma once

// Tests whose files go into a folder of their own under the temporary
// directory, named by the process and the test and removed afterwards.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace sonavi::tools {

// The running test's folder, made empty.
inline std::filesystem::path MakeTestFolder() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // One folder, also for typed and parameterised tests ("Suite/0").
  std::string name = std::string(test->test_suite_name()) + "-" + test->name();
  std::replace(name.begin(), name.end(), '/', '-');
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sonavi-tools-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The textbook fixture's pages (tests/tools/fixtures/textbook) copied into a
// program folder of the test's own: the start-up writes its contents page.
inline void CopyTextbookFixture(const std::filesystem::path& folder) {
  std::filesystem::copy(std::filesystem::path(SONAVI_SOURCE_DIR) / "tests/tools/fixtures/textbook", folder,
                        std::filesystem::copy_options::recursive);
}

class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = MakeTestFolder(); }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  std::filesystem::path dir;
};

}  // namespace sonavi::tools
