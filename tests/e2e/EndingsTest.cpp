// The ways the real program ends besides its close box, each with a file
// open and a byte typed into it: a signal (with a box or the About dialog
// up, too), the X server going away, and another client destroying the
// window. Each closes the file, its bytes waited for on the disk (strace
// sees the fdatasync), and leaves it unlocked. A write-back that fails is
// reported in the box a close gives, the lock already gone; a second
// signal then ends the program at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramUnderX.h"
#include "tests/support/LoopDevice.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of a line of /proc/PID/status ("SigCgt", "TracerPid").
std::string StatusField(pid_t pid, const std::string& name)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name + ":", 0) == 0) {
            std::string value = line.substr(name.size() + 1);
            value.erase(0, value.find_first_not_of(" \t"));
            return value;
        }
    return "";
}

bool InSignalMask(const std::string& hexMask, int signal)
{
    return !hexMask.empty() && ((std::stoull(hexMask, nullptr, 16) >> (signal - 1)) & 1) != 0;
}

std::string Describe(int waitStatus)
{
    if (waitStatus == -1)
        return "still running";
    if (WIFEXITED(waitStatus))
        return "exit status " + std::to_string(WEXITSTATUS(waitStatus));
    if (WIFSIGNALED(waitStatus))
        return std::string("killed by ") + sigabbrev_np(WTERMSIG(waitStatus));
    return "ended somehow else";
}

class Endings : public ProgramUnderX {
protected:
    // Starts the program, opens a file of its own through the Open dialog
    // and types 41 over its byte 19.
    void StartWithAByteTyped()
    {
        m_path = m_files.CreateFile("data.bin", std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
        // LeakSanitizer cannot look for leaks in a process that strace
        // traces; in a sanitized build the other tests look for them.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        StartOptions options;
        options.env = {std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":detect_leaks=0"};
        ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint(options));
        ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(m_path));
        ASSERT_TRUE(WaitForWindow("Varnel:  " + m_path, true, &m_main)) << "the file did not open";
        ASSERT_TRUE(test_support::IsLocked(m_path));
        Xdotool("mousemove " + ScreenPointOf(CharCellRect(ORIGIN, 3, 1)) + " sleep 0.2 type --delay 30 41");
        ASSERT_TRUE(WaitForByte(m_path, 19, 0x41)) << "the typed byte did not reach the file";
    }

    // strace on the running program, logging its fdatasync calls with the
    // paths of their descriptors; false with the reason when it cannot.
    bool Trace(std::string* why)
    {
        if (RunCommand("command -v strace").status != 0) {
            *why = "strace is not installed";
            return false;
        }
        m_traceLog = (m_dir / "strace.log").string();
        if (!m_tracer.Start({"strace", "-qq", "-y", "-e", "trace=fdatasync", "-e", "signal=none", "-o", m_traceLog,
                             "-p", std::to_string(m_program.Pid())},
                            {})) {
            *why = "strace did not start";
            return false;
        }
        if (!WaitUntil([&] { return StatusField(m_program.Pid(), "TracerPid") == std::to_string(m_tracer.Pid()); },
                       5000)) {
            *why = "strace could not attach to the program (ptrace not allowed here?)";
            return false;
        }
        return true;
    }

    // The log once strace has seen the program end.
    std::string TraceLog()
    {
        WaitUntil([&] { return !m_tracer.Running(); }, 5000);
        return ReadAll(m_traceLog);
    }

    // The program wrote back the file and was told it went well.
    void ExpectWriteBackOf(const std::string& path)
    {
        const std::string log = TraceLog();
        EXPECT_NE(log.find("fdatasync("), std::string::npos) << "no write-back was waited for:\n" << log;
        EXPECT_NE(log.find("<" + path + ">) = 0"), std::string::npos) << log;
    }

    void ExpectExitedWithStatus0()
    {
        ASSERT_TRUE(WaitForExit()) << "the program did not end";
        EXPECT_EQ(Describe(m_program.WaitStatus()), "exit status 0");
    }

    test_support::TempDir m_files;
    std::string m_path;
    ChildProcess m_tracer;
    std::string m_traceLog;
};

struct SignalCase {
    const char* name;
    int signal;
    // The menu (0: Файл, 2: Помощь) whose first item is chosen before the
    // signal comes, and the window that it brings up; none when -1.
    int menu;
    const char* upWhenItComes;
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << c.name;
}

const SignalCase kSignals[] = {
    {"Term", SIGTERM, -1, ""},
    // A logout or a closed terminal.
    {"Hup", SIGHUP, -1, ""},
    // Ctrl+C and Ctrl+\ in the terminal.
    {"Int", SIGINT, -1, ""},
    {"Quit", SIGQUIT, -1, ""},
    // Open with a file open asks first, and its box has no Escape answer.
    {"TermWhileAskingToCloseTheFile", SIGTERM, 0, "Предупреждение"},
    {"TermWithTheAboutDialogUp", SIGTERM, 2, "О программе"},
};

class SignalEnding : public Endings, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalEnding, ClosesTheFileAsTheCloseBoxDoesAndEndsWithStatus0)
{
    const SignalCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartWithAByteTyped());
    if (c.menu >= 0) {
        const std::vector<int> titles = MenuTitleCentres();
        ASSERT_EQ(titles.size(), 3u);
        ASSERT_NO_FATAL_FAILURE(ChooseByKeys(titles[std::size_t(c.menu)], "Down Return"));
        ASSERT_TRUE(WaitForWindow(c.upWhenItComes, true)) << "no " << c.upWhenItComes;
    }
    std::string why;
    if (!Trace(&why))
        GTEST_SKIP() << why;
    ASSERT_EQ(::kill(m_program.Pid(), c.signal), 0);
    ExpectExitedWithStatus0();
    ExpectWriteBackOf(m_path);
    EXPECT_FALSE(test_support::IsLocked(m_path));
    EXPECT_EQ(test_support::ReadFileBytesAt(m_path, 18, 3), std::vector<std::uint8_t>({'S', 0x41, 'U'}));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEnding, ::testing::ValuesIn(kSignals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Endings, TheWindowDestroyedByAnotherClientEndsTheProgramWithTheFileClosed)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAByteTyped());
    std::string why;
    if (!Trace(&why))
        GTEST_SKIP() << why;
    const CommandResult close = Xdotool("windowclose " + std::to_string(m_main.id));
    ASSERT_EQ(close.status, 0) << close.output;
    ExpectExitedWithStatus0();
    ExpectWriteBackOf(m_path);
    EXPECT_FALSE(test_support::IsLocked(m_path));
}

TEST_F(Endings, LosingTheXServerStillWaitsForTheFilesBytes)
{
    ASSERT_NO_FATAL_FAILURE(StartWithAByteTyped());
    std::string why;
    if (!Trace(&why))
        GTEST_SKIP() << why;
    // This process's own connection goes first: Xlib would end it too.
    m_screen.reset();
    m_display.Stop();
    ASSERT_TRUE(WaitForExit()) << "the program did not end without its display";
    // The toolkit ends the process itself, with its own status.
    EXPECT_TRUE(WIFEXITED(m_program.WaitStatus())) << Describe(m_program.WaitStatus());
    ExpectWriteBackOf(m_path);
    EXPECT_FALSE(test_support::IsLocked(m_path));
    EXPECT_EQ(test_support::ReadFileBytesAt(m_path, 19, 1).at(0), 0x41);
}

// A signal that the one who started the program had it ignore (nohup, a
// shell's background job) stays ignored; the others are the program's.
TEST_F(Endings, ASignalIgnoredAtTheStartStaysIgnored)
{
    const std::string wrapper = (m_dir / "nohup-varnel").string();
    {
        std::ofstream script(wrapper);
        script << "#!/bin/sh\ntrap '' HUP\nexec '" << VARNEL_EXE << "'\n";
    }
    ASSERT_EQ(::chmod(wrapper.c_str(), 0755), 0);
    StartOptions options;
    options.program = wrapper;
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint(options));
    const std::string ignored = StatusField(m_program.Pid(), "SigIgn");
    const std::string caught = StatusField(m_program.Pid(), "SigCgt");
    EXPECT_TRUE(InSignalMask(ignored, SIGHUP));
    EXPECT_FALSE(InSignalMask(caught, SIGHUP));
    for (int signal : {SIGTERM, SIGINT, SIGQUIT})
        EXPECT_TRUE(InSignalMask(caught, signal)) << sigabbrev_np(signal);
    ASSERT_EQ(::kill(m_program.Pid(), SIGTERM), 0);
    ExpectExitedWithStatus0();
}

// A device over a sparse file on a full file system takes the typed byte
// into its cache; only the write-back at the close finds no room.
class FailingWriteBack : public Endings {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Endings::SetUp());
        m_mount = std::make_unique<test_support::ScratchMount>(kMiB);
        if (m_mount->Path().empty())
            GTEST_SKIP() << "no tmpfs to fill here: " << m_mount->Reason();
        const std::string backing = m_mount->PathOf("thin.img");
        const int fd = ::open(backing.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(8 * kMiB)), 0);
        ::close(fd);
        ASSERT_TRUE(m_mount->FillUp("filler.bin"));
        m_device = std::make_unique<LoopDevice>(backing);
        if (m_device->Path().empty())
            GTEST_SKIP() << "no loop device here: " << m_device->Reason();
    }
    void TearDown() override
    {
        Endings::TearDown();
        m_device.reset();
        m_mount.reset();
    }

    // The device open, 41 typed over its byte 0, SIGTERM sent, and the
    // failure's box up.
    void EndWithTheFailureReported()
    {
        const std::string device = m_device->Path();
        ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint());
        ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(device));
        ASSERT_TRUE(WaitForWindow("Varnel:  " + device, true, &m_main)) << "the device did not open";
        Xdotool("mousemove " + ScreenPointOf(CharCellRect(ORIGIN, 0, 0)) + " sleep 0.2 type --delay 30 41");
        ASSERT_TRUE(WaitForByte(device, 0, 0x41)) << "the typed byte did not reach the device";
        ASSERT_EQ(::kill(m_program.Pid(), SIGTERM), 0);
        // The main window is gone; the box of the failure bears the
        // program's name alone.
        ASSERT_TRUE(WaitForWindow("Varnel:  " + device, false)) << "the window stayed";
        ASSERT_TRUE(WaitForWindow("Varnel", true)) << "the failed write-back was not reported";
        EXPECT_TRUE(m_program.Running());
        EXPECT_FALSE(test_support::IsLocked(device)) << "the device was still locked under the report";
    }

    std::unique_ptr<test_support::ScratchMount> m_mount;
    std::unique_ptr<LoopDevice> m_device;
};

TEST_F(FailingWriteBack, IsReportedAsAtCloseAndTheProgramEndsWithStatus0)
{
    ASSERT_NO_FATAL_FAILURE(EndWithTheFailureReported());
    ASSERT_TRUE(WaitForKeyboard("Varnel")) << "the box did not take the keyboard";
    Xdotool("key Return");
    ExpectExitedWithStatus0();
}

TEST_F(FailingWriteBack, ASecondSignalEndsTheProgramAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(EndWithTheFailureReported());
    ASSERT_EQ(::kill(m_program.Pid(), SIGTERM), 0);
    ASSERT_TRUE(WaitForExit()) << "the second signal did not end the program";
    EXPECT_EQ(Describe(m_program.WaitStatus()), "killed by TERM");
}

}  // namespace
