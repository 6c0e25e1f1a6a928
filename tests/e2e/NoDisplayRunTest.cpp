// scripts/run with no display serves the editor over VNC on a UNIX socket
// and an X display of its own: its owner reaches both, no other account
// reaches either, nothing listens on TCP, and stopping the script ends the
// server and removes its private folder.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "XScreen.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t NOBODY = 65534;

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file's permission bits as the four octal digits chmod takes.
std::string Mode(const struct stat& status)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(status.st_mode & 07777));
    return text;
}

// A process's command line, its arguments separated by spaces.
std::string CommandLine(pid_t pid)
{
    std::string text = ReadAll("/proc/" + std::to_string(pid) + "/cmdline");
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

// Connects to a UNIX stream socket; the descriptor, or -1 with errno set.
int ConnectUnix(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// The first bytes a VNC server sends: its protocol version, "RFB 003.00x\n".
std::string ReadHandshake(int fd)
{
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string text;
    char buffer[12];
    while (text.size() < sizeof buffer) {
        const ssize_t n = read(fd, buffer, sizeof buffer - text.size());
        if (n <= 0)
            break;
        text.append(buffer, std::size_t(n));
    }
    return text;
}

// The inodes of the TCP sockets of this machine that are listening.
std::set<std::string> ListeningTcpInodes()
{
    std::set<std::string> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the column titles
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
                timeout >> inode;
            if (state == "0A")
                inodes.insert(inode);
        }
    }
    return inodes;
}

// The pids of the processes in a process group.
std::vector<pid_t> ProcessGroup(pid_t group)
{
    std::vector<pid_t> pids;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // The fifth field of stat, after the parenthesised command name.
        const std::string stat = ReadAll(entry.path() / "stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 1));
        std::string state;
        pid_t parent = 0, processGroup = 0;
        fields >> state >> parent >> processGroup;
        // A zombie has ended; where no init reaps orphans it stays listed.
        if (processGroup == group && state != "Z")
            pids.push_back(pid_t(std::stoi(name)));
    }
    return pids;
}

class NoDisplayRun : public testing::Test {
protected:
    void SetUp() override
    {
        if (RunCommand("command -v Xvnc && command -v xauth").status != 0)
            GTEST_SKIP() << "Xvnc or xauth is not installed (tigervnc-standalone-server, xauth)";
        char pattern[] = "/tmp/varnel-nodisplay-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        StartScript();
        ASSERT_GT(m_script, 0);
        // The script prints where to connect once both servers are up.
        const std::regex socketLine(R"(only you can open:\n\s+(/\S+)\n)");
        const std::regex displayLine(R"(X display :(\d+) admits only clients with the cookie in (\S+)\.\n)");
        std::smatch socketMatch, displayMatch;
        std::string log;
        const bool ready = WaitUntil(
            [&] {
                log = ReadAll(m_dir / "run.log");
                return std::regex_search(log, socketMatch, socketLine) &&
                       std::regex_search(log, displayMatch, displayLine);
            },
            30000);
        ASSERT_TRUE(ready) << "scripts/run printed no socket and display:\n" << log;
        m_socket = socketMatch[1];
        m_display = ":" + displayMatch[1].str();
        m_cookies = displayMatch[2];
    }

    void TearDown() override
    {
        StopScript();
        if (!m_dir.empty())
            fs::remove_all(m_dir);
    }

    // scripts/run --no-build in a process group of its own, with no
    // display in its environment and its output in run.log. Should this
    // test die, the script is told to end and stops what it started.
    void StartScript()
    {
        const std::string log = (m_dir / "run.log").string();
        const pid_t parent = getpid();
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setpgid(0, 0);
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(127);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(out, 2);
            for (int fd = 3; fd < 256; ++fd)
                close(fd);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("QT_QPA_PLATFORM");
            for (const auto& [name, value] : m_env)
                setenv(name.c_str(), value.c_str(), 1);
            setenv("VARNEL_BUILD", VARNEL_BUILD_DIR, 1);
            execl(VARNEL_SOURCE_DIR "/scripts/run", "run", "--no-build", nullptr);
            _exit(127);
        }
        setpgid(pid, pid);  // also here, so the group exists before anyone signals it
        m_script = pid;
    }

    // Asks the script to end (it stops the program and the server), waits
    // for it, then ends whatever of its group is left. True when the
    // script ended by itself within the time.
    bool StopScript()
    {
        if (m_script <= 0)
            return true;
        kill(m_script, SIGTERM);
        const bool ended = WaitUntil([&] { return waitpid(m_script, nullptr, WNOHANG) == m_script; },
                                     10000);
        // A helper the server started (its keymap compiler) may still be
        // finishing the moment the server goes.
        WaitUntil([&] { return ProcessGroup(m_script).empty(); }, 3000);
        m_leftovers = ProcessGroup(m_script);
        if (!m_leftovers.empty())
            kill(-m_script, SIGKILL);
        if (!ended) {
            kill(m_script, SIGKILL);
            waitpid(m_script, nullptr, 0);
        }
        m_script = -1;
        return ended;
    }

    // With the cookie, the display takes this client and shows Varnel's
    // window; more checks of that display, when given.
    void ExpectTheWindowOnTheDisplay(const std::function<void(XScreen&)>& more = {})
    {
        setenv("XAUTHORITY", m_cookies.c_str(), 1);
        {
            XScreen screen(m_display);
            EXPECT_TRUE(screen.IsOpen()) << m_display << " refused the cookie in " << m_cookies;
            WindowGeometry window;
            if (screen.IsOpen()) {
                EXPECT_TRUE(WaitUntil([&] { return screen.FindWindow("Varnel", &window); }, 30000))
                    << "no Varnel window on " << m_display;
                if (more)
                    more(screen);
            }
        }
        unsetenv("XAUTHORITY");
    }

    // Runs the check in a child process as uid and gid 65534 with no
    // supplementary groups; its exit status (0 when all held).
    static int AsNobody(const std::function<int()>& check)
    {
        const pid_t pid = fork();
        if (pid < 0)
            return -1;
        if (pid == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)
                _exit(100);
            setenv("HOME", "/nonexistent", 1);
            _exit(check());
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Set before the script starts: its environment besides no display.
    std::vector<std::pair<std::string, std::string>> m_env;
    fs::path m_dir;
    pid_t m_script = -1;
    std::vector<pid_t> m_leftovers;
    std::string m_socket;
    std::string m_display;
    std::string m_cookies;
};

TEST_F(NoDisplayRun, TheOwnerReachesTheVncSocketAndTheDisplayWithItsCookie)
{
    // Only the owner may enter the folder, the socket and the cookie file.
    struct stat folder{}, socketStat{}, cookieStat{};
    ASSERT_EQ(stat(fs::path(m_socket).parent_path().c_str(), &folder), 0);
    ASSERT_EQ(stat(m_socket.c_str(), &socketStat), 0);
    ASSERT_EQ(stat(m_cookies.c_str(), &cookieStat), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(Mode(folder), "0700");
    EXPECT_EQ(folder.st_uid, geteuid());
    EXPECT_TRUE(S_ISSOCK(socketStat.st_mode));
    EXPECT_EQ(Mode(socketStat), "0600");
    EXPECT_EQ(Mode(cookieStat), "0600");
    EXPECT_EQ(fs::path(m_cookies).parent_path(), fs::path(m_socket).parent_path());

    const int fd = ConnectUnix(m_socket);
    ASSERT_GE(fd, 0) << m_socket << ": " << std::strerror(errno);
    const std::string handshake = ReadHandshake(fd);
    close(fd);
    EXPECT_EQ(handshake.substr(0, 10), "RFB 003.00") << handshake;

    // The cookie is what lets a client in: without it even this account,
    // root in CI, is refused.
    setenv("XAUTHORITY", "/dev/null", 1);
    Display* refused = XOpenDisplay(m_display.c_str());
    EXPECT_EQ(refused, nullptr) << m_display << " took a client with no cookie";
    if (refused != nullptr)
        XCloseDisplay(refused);
    ExpectTheWindowOnTheDisplay();

    // Nothing the script started listens on a TCP port.
    const std::set<std::string> listening = ListeningTcpInodes();
    for (const pid_t pid : ProcessGroup(m_script)) {
        std::error_code error;
        for (const fs::directory_entry& fdEntry :
             fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
            const std::string target = fs::read_symlink(fdEntry.path(), error).string();
            if (target.rfind("socket:[", 0) != 0)
                continue;
            const std::string inode = target.substr(8, target.size() - 9);
            EXPECT_EQ(listening.count(inode), 0u)
                << "process " << pid << " listens on TCP: " << CommandLine(pid);
        }
    }
}

TEST_F(NoDisplayRun, AnotherAccountReachesNeitherTheSocketNorTheDisplay)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to try as another account (uid " << NOBODY << ")";
    // The server is up: the owner gets the handshake.
    const int fd = ConnectUnix(m_socket);
    ASSERT_GE(fd, 0) << m_socket << ": " << std::strerror(errno);
    EXPECT_EQ(ReadHandshake(fd).substr(0, 10), "RFB 003.00");
    close(fd);

    const std::string socketPath = m_socket, display = m_display, cookies = m_cookies;
    enum : int { SOCKET_OPENED = 1, COOKIES_READ = 2, DISPLAY_OPENED = 4 };
    const int entered = AsNobody([&] {
        int result = 0;
        const int other = ConnectUnix(socketPath);
        if (other >= 0 || errno != EACCES)
            result |= SOCKET_OPENED;
        const int file = open(cookies.c_str(), O_RDONLY);
        if (file >= 0 || errno != EACCES)
            result |= COOKIES_READ;
        // Pointed at the cookie file, which it cannot read.
        setenv("XAUTHORITY", cookies.c_str(), 1);
        if (Display* d = XOpenDisplay(display.c_str())) {
            XCloseDisplay(d);
            result |= DISPLAY_OPENED;
        }
        return result;
    });
    ASSERT_GE(entered, 0) << "the check as uid " << NOBODY << " did not run";
    ASSERT_NE(entered, 100) << "could not become uid " << NOBODY;
    EXPECT_FALSE(entered & SOCKET_OPENED) << "uid " << NOBODY << " reached " << socketPath;
    EXPECT_FALSE(entered & COOKIES_READ) << "uid " << NOBODY << " read " << cookies;
    EXPECT_FALSE(entered & DISPLAY_OPENED) << "uid " << NOBODY << " opened " << display;
}

TEST_F(NoDisplayRun, StoppingTheScriptEndsTheServerAndRemovesItsFolder)
{
    const fs::path folder = fs::path(m_socket).parent_path();
    // The server by its process, not by its socket: once it is gone another
    // test's server may take the same display number at once.
    pid_t server = -1;
    for (const pid_t pid : ProcessGroup(m_script))
        if (CommandLine(pid).rfind("Xvnc", 0) == 0 || CommandLine(pid).find("/Xvnc") != std::string::npos)
            server = pid;
    ASSERT_TRUE(fs::exists(folder));
    ASSERT_GT(server, 0) << "no Xvnc among the script's processes";
    EXPECT_TRUE(StopScript()) << "scripts/run did not end on SIGTERM";
    EXPECT_TRUE(m_leftovers.empty()) << m_leftovers.size() << " of its processes outlived it";
    EXPECT_FALSE(fs::exists(folder)) << folder << " is left behind";
    const std::string stat = ReadAll("/proc/" + std::to_string(server) + "/stat");
    const std::size_t name = stat.rfind(')');
    EXPECT_TRUE(name == std::string::npos || stat.compare(name + 1, 3, " Z ") == 0) << "the X server is still up";
}

// The session has a window manager of its own: the caption that names the
// open file, a close box, a window that can be moved.
TEST_F(NoDisplayRun, TheWindowComesWithAWindowManager)
{
    ExpectTheWindowOnTheDisplay([&](XScreen& screen) {
        EXPECT_TRUE(WaitUntil([&] { return screen.HasWindowManager(); }, 30000))
            << "no window manager on " << m_display;
    });
}

// A display that does not answer (a stale variable after a closed SSH
// forward), or the X platform asked for with no display, would abort in
// the toolkit; the script says so in a line and serves the window over VNC.
struct StaleCase {
    const char* name;
    const char* variable;
    const char* value;
    const char* told;
};

void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }

class StaleDisplayRun : public NoDisplayRun, public testing::WithParamInterface<StaleCase> {
protected:
    void SetUp() override
    {
        m_env.emplace_back(GetParam().variable, GetParam().value);
        NoDisplayRun::SetUp();
    }
};

TEST_P(StaleDisplayRun, IsToldInALineAndTheWindowIsServedOverVnc)
{
    const std::string log = ReadAll(m_dir / "run.log");
    EXPECT_NE(log.find(GetParam().told), std::string::npos) << log;
    ExpectTheWindowOnTheDisplay();
}

// No server of the tests takes a display number as high as 987.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaleDisplayRun,
    testing::Values(StaleCase{"DisplayThatDoesNotAnswer", "DISPLAY", ":987", "The display :987 does not answer"},
                    StaleCase{"XPlatformWithNoDisplay", "QT_QPA_PLATFORM", "xcb", "QT_QPA_PLATFORM=xcb but no display"}),
    [](const testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.name); });

}  // namespace
