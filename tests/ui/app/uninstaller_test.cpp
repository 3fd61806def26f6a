/*
 * Checks the wording of the uninstall text for an installed and a portable copy by searching it
 * for fixed phrases and paths, so rewording the text can fail these tests.
 */
#include "app/uninstaller.h"

#include <gtest/gtest.h>

#include "base/program_folder.h"

namespace sonavi::ui {
namespace {

TEST(UninstallText, NamesThePackageOrTheFolderAndTheUsersOwnFiles) {
  // The expected .config and .local/share paths below begin with this home folder, so they must
  // change together.
  const base::UserEnvironment user{"", "", "/home/ann"};
  const QString installed =
      UninstallText(base::LocationsFor(base::RunMode::kInstalled, "/usr/share/sonavi/", user));
  EXPECT_TRUE(installed.contains(QStringLiteral("sudo apt remove sonavi")));
  EXPECT_TRUE(installed.contains(QStringLiteral("package manager")));
  EXPECT_TRUE(installed.contains(QStringLiteral("/home/ann/.config/sonavi")));
  EXPECT_TRUE(installed.contains(QStringLiteral("/home/ann/.local/share/sonavi")));
  // The package's own folder must stay out of this text, whereas the portable text has to name its
  // folder.
  EXPECT_FALSE(installed.contains(QStringLiteral("/usr/share/sonavi")));

  const QString portable = UninstallText(base::LocationsFor(base::RunMode::kPortable, "/opt/sonavi/", user));
  EXPECT_TRUE(portable.contains(QStringLiteral("/opt/sonavi/")));
  EXPECT_FALSE(portable.contains(QStringLiteral("apt")));
  EXPECT_TRUE(portable.contains(QStringLiteral("nothing has been deleted")));
}

}  // namespace
}  // namespace sonavi::ui
