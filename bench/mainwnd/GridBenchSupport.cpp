/*
 * Sets up the toolkit without a screen, makes temporary files and opens them in the dialog
 * directly, with no file chooser. StartLayerForBench comes before the dialog's window is created,
 * because it installs the resource table. A BenchFile owns its folder, so it must outlive the use
 * of its path.
 */
#include "GridBenchSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/public/CWinApp.h"
#include "platform/testing/PlatformTesting.h"
#include "res/VarnelResources.h"

// The dialog loads its icon through the application object.
static CWinApp s_benchApp;

void StartLayerForBench()
{
    // Qt reads this when the application starts, so it is set first; a value already in the
    // environment wins.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform_testing::EnsureApplication();
    AfxSetResourceTable(&VarnelResources());
}

BenchFile::BenchFile(std::uint64_t length, std::uint64_t dataBytes)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "varnel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_dir = pattern;
    m_path = m_dir + "/data.bin";
    const int fd = open(m_path.c_str(), O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0 || ftruncate(fd, off_t(length)) != 0)
        throw std::runtime_error("cannot make " + m_path);
    std::vector<unsigned char> chunk(1 << 16);
    for (std::uint64_t at = 0; at < dataBytes; at += chunk.size()) {
        // Values run from 1 to 251, never the zero a hole reads as: offsets 0, 1 and 7 give 1, 38
        // and 9.
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<unsigned char>((at + i) * 37 % 251 + 1);
        const std::size_t n = std::size_t(std::min<std::uint64_t>(chunk.size(), dataBytes - at));
        if (pwrite(fd, chunk.data(), n, off_t(at)) != ssize_t(n))
            throw std::runtime_error("cannot write " + m_path);
    }
    close(fd);
}

BenchFile::~BenchFile()
{
    // With an error code, a failed removal cannot throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

bool OpenInDialog(CByteGridDlg& dlg, const std::string& path)
{
    dlg.m_path = path.c_str();
    dlg.m_viewOffset = 0;
    CFileException error;
    if (!dlg.OpenForEditing(&error))
        return false;
    dlg.m_isOpen = 1;
    dlg.RefreshView();
    platform_testing::ProcessEvents();
    return true;
}

