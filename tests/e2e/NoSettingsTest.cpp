// The program keeps no settings, and neither does the toolkit for it: a
// session on a desktop (a session bus and its accessibility bus) that opens
// a file through the Open dialog and ends leaves an empty home and empty
// XDG folders empty. The Open dialog would otherwise keep the folders it
// visited in ~/.config/QtProject.conf.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramUnderX.h"
#include "ReaderDesktop.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using NoSettings = ProgramUnderX;

// Everything below a folder, folders included, as paths relative to it.
std::vector<std::string> EverythingIn(const fs::path& folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        found.push_back(fs::relative(it->path(), folder).string());
    return found;
}

TEST_F(NoSettings, ASessionThroughTheOpenDialogWritesNothingUnderHomeOrTheXdgFolders)
{
    test_support::TempDir files;
    const std::string path = files.CreateFile("data.bin", std::string("0123456789"));
    const fs::path home = m_dir / "home";
    ASSERT_TRUE(fs::create_directory(home));
    // Without a session bus the toolkit would have dbus-launch make one,
    // and dbus-launch notes it under ~/.dbus; a desktop always has one.
    ReaderDesktop desktop;
    if (!desktop.Start(m_display.Name()))
        GTEST_SKIP() << desktop.Missing();
    StartOptions options;
    options.env = {"DBUS_SESSION_BUS_ADDRESS=" + desktop.SessionBus(),
                   "HOME=" + home.string(),
                   "XDG_CONFIG_HOME=" + (home / "config").string(),
                   "XDG_CACHE_HOME=" + (home / "cache").string(),
                   "XDG_DATA_HOME=" + (home / "data").string(),
                   "XDG_STATE_HOME=" + (home / "state").string()};
    options.workingDir = home.string();
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint(options));
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(path));
    ASSERT_TRUE(WaitForWindow("Varnel:  " + path, true, &m_main)) << "the file did not open";
    Xdotool("key alt+F4");
    ASSERT_TRUE(WaitForExit()) << "Alt+F4 did not end the program";
    EXPECT_EQ(EverythingIn(home), std::vector<std::string>());
}

}  // namespace
