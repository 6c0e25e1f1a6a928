// Random use of the real program through the X server: bursts of pointer
// moves, typed hex digits, navigation keys and the encoding menu sent with
// xdotool, the program stopped and resumed at random places inside them,
// and after each burst the whole file compared with a model of the rules.
// A burst is over when its last typed byte is in the file: a value that
// cell has not held during the burst, typed after everything else.
//
// VARNEL_XRANDOM_SEED sets the seed (else a fixed one per session) and
// VARNEL_XRANDOM_STEPS the number of random steps of each session (else 4000).
// A burst that takes the encoding menu sends its last byte right after the
// key that chose from it, while the menu may still be closing;
// VARNEL_XRANDOM_TYPE_AHEAD_MENU=0 waits for the menu to close instead.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramUnderX.h"
#include "XUseBurst.h"
#include "XUseModel.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

namespace {

using namespace xuse;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t BEYOND_4GIB = 0x100000064;  // 4 GiB and 100 bytes
constexpr int MAX_BURST = 40;

// The file, and whether a window manager runs: keyboard focus, the menus'
// grabs and the window's place then pass through it.
enum class Session { FewPages, BeyondFourGib, FewPagesUnderWindowManager };

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 0) : fallback;
}

// The differences between the file and the model, the first few in words.
std::string CompareWithFile(const std::string& path, const FileImage& image)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "cannot read " + path;
    std::ostringstream out;
    int differences = 0;
    std::vector<std::uint8_t> buf;
    auto compare = [&](std::uint64_t from, std::uint64_t to) {
        buf.resize(std::size_t(to - from));
        if (::pread(fd, buf.data(), buf.size(), off_t(from)) != ssize_t(buf.size())) {
            out << "short read at " << from << "; ";
            ++differences;
            return;
        }
        for (std::uint64_t o = from; o < to; ++o) {
            const std::uint8_t want = image.ByteAt(o);
            const std::uint8_t got = buf[std::size_t(o - from)];
            if (got != want && ++differences <= 12) {
                char text[80];
                std::snprintf(text, sizeof text, "0x%llX holds %02X, expected %02X; ", (unsigned long long)o, got,
                              want);
                out << text;
            }
        }
    };
    const std::uint64_t size = test_support::FileSize(path);
    if (size != image.length)
        out << "the file is " << size << " bytes long, expected " << image.length << "; ";
    // Holes read as zeros: only the stored parts and the model's own bytes
    // can differ.
    for (off_t data = 0; (data = ::lseek(fd, data, SEEK_DATA)) >= 0;) {
        const off_t hole = ::lseek(fd, data, SEEK_HOLE);
        compare(std::uint64_t(data), std::uint64_t(hole));
        data = hole;
    }
    for (const auto& [o, b] : image.bytes) {
        std::uint8_t got = 0;
        if (::pread(fd, &got, 1, off_t(o)) != 1 || got != b) {
            // Counted by the pass over the stored parts when stored.
            if (::lseek(fd, off_t(o), SEEK_DATA) != off_t(o) && ++differences <= 12)
                out << "0x" << std::hex << o << std::dec << " is a hole, expected a byte; ";
        }
    }
    ::close(fd);
    if (differences > 12)
        out << differences - 12 << " more";
    return differences == 0 && size == image.length ? "" : out.str();
}

class RandomUseUnderX : public ProgramUnderX, public testing::WithParamInterface<Session> {
protected:
    // Makes the session's file and its image in the model.
    FileImage MakeFile(test_support::TempDir& dir, std::mt19937_64& rng, std::string* path);
    // The encoding label as the screen shows it.
    std::vector<std::uint32_t> EncodingLabel() { return CaptureClient(EncodingLabelRect(ORIGIN)); }
    bool MenuOpen()
    {
        WindowGeometry popup;
        return m_screen->FindWindow("varnel", &popup);
    }
    // Waits until the byte at the offset reads the value.
    bool WaitForValue(const std::string& path, std::uint64_t offset, std::uint8_t value, int timeoutMs);
};

FileImage RandomUseUnderX::MakeFile(test_support::TempDir& dir, std::mt19937_64& rng, std::string* path)
{
    FileImage image;
    auto byte = [&] { return std::uint8_t(std::uniform_int_distribution<int>(0, 255)(rng)); };
    if (GetParam() != Session::BeyondFourGib) {
        // A few pages, its length no multiple of a row, so End stops between rows.
        image.length = 700 + rng() % 1400;
        std::vector<std::uint8_t> bytes(image.length);
        for (std::uint64_t o = 0; o < image.length; ++o)
            image.Set(o, bytes[o] = byte());
        *path = dir.CreateFile("pages.bin", bytes);
        return image;
    }
    // Sparse, with bytes of its own only in its first and last 4 KiB.
    image.length = BEYOND_4GIB;
    *path = dir.CreateSparseFile("large.bin", image.length);
    const int fd = ::open(path->c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    for (const std::uint64_t from : {std::uint64_t(0), image.length - 4096}) {
        std::vector<std::uint8_t> part(4096);
        for (std::size_t i = 0; i < part.size(); ++i)
            image.Set(from + i, part[i] = byte());
        EXPECT_EQ(::pwrite(fd, part.data(), part.size(), off_t(from)), ssize_t(part.size()));
    }
    ::close(fd);
    return image;
}

bool RandomUseUnderX::WaitForValue(const std::string& path, std::uint64_t offset, std::uint8_t value,
                                   int timeoutMs)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool arrived = false;
    while (!arrived && Clock::now() < deadline) {
        std::uint8_t got = 0;
        arrived = ::pread(fd, &got, 1, off_t(offset)) == 1 && got == value;
        if (!arrived)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(fd);
    return arrived;
}

TEST_P(RandomUseUnderX, EveryByteLandsInTheCellThePointerWasOver)
{
    const std::uint64_t seed = EnvNumber("VARNEL_XRANDOM_SEED", 1 + std::uint64_t(GetParam()));
    const int steps = int(EnvNumber("VARNEL_XRANDOM_STEPS", 4000));
    std::mt19937_64 rng(seed);
    test_support::TempDir dir;
    std::string path;
    XSessionModel model(MakeFile(dir, rng, &path));
    std::printf("seed %llu, %d steps, a file of %llu bytes\n", (unsigned long long)seed, steps,
                (unsigned long long)model.File().length);
    std::fflush(stdout);

    if (GetParam() == Session::FewPagesUnderWindowManager && !StartWindowManager())
        GTEST_SKIP() << "openbox is not installed (scripts/setup installs it)";
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint());
    const std::vector<int> titles = MenuTitleCentres();
    ASSERT_EQ(titles.size(), 3u);
    // The encoding label in both encodings, to know when a switch is done;
    // taken before the Open dialog has ever stood over the window.
    std::vector<std::uint32_t> labels[2];
    labels[0] = CaptureAtRest(m_main.x + EncodingLabelRect(ORIGIN).left, ClientTop() + EncodingLabelRect(ORIGIN).top,
                              ENCODING_LABEL_WIDTH, CELL_HEIGHT);
    ASSERT_NO_FATAL_FAILURE(ChooseByKeys(titles[1], "Down Right Down Return"));
    ASSERT_TRUE(WaitUntil([&] { return EncodingLabel() != labels[0] && !MenuOpen(); })) << "DOS was not chosen";
    labels[1] = CaptureAtRest(m_main.x + EncodingLabelRect(ORIGIN).left, ClientTop() + EncodingLabelRect(ORIGIN).top,
                              ENCODING_LABEL_WIDTH, CELL_HEIGHT);
    ASSERT_NO_FATAL_FAILURE(ChooseByKeys(titles[1], "Down Right Return"));
    ASSERT_TRUE(WaitUntil([&] { return EncodingLabel() == labels[0] && !MenuOpen(); })) << "Win was not chosen";
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(path));
    ASSERT_TRUE(WaitForWindow("Varnel:  " + path, true, &m_main)) << "the file did not open";

    const ScreenPlace place{m_main.x, m_main.y, m_main.width, m_main.height, ClientTop(),
                            titles[1], m_screenWidth, m_screenHeight};
    // VARNEL_XRANDOM_MENUS=0 leaves the menus out of the bursts.
    const bool withMenus = EnvNumber("VARNEL_XRANDOM_MENUS", 1) != 0;
    BurstGenerator generator(seed, place, EnvNumber("VARNEL_XRANDOM_TYPE_AHEAD_MENU", 1) != 0, withMenus);
    const pid_t pid = m_program.Pid();
    const auto start = Clock::now();
    int done = 0, bursts = 0, stops = 0, menus = 0;
    std::string previous;
    while (done < steps) {
        const std::uint64_t offsetBefore = model.Offset();
        const Burst burst = generator.Next(model, std::min(MAX_BURST, steps - done));
        const CommandResult sent = Xdotool(XdotoolArguments(burst.actions, pid));
        // Whatever became of xdotool, the program goes on.
        ::kill(pid, SIGCONT);
        ASSERT_EQ(sent.status, 0) << sent.output;
        const bool arrived = WaitForValue(path, burst.closingOffset, burst.closingValue, 20000);
        const bool switched =
            burst.chosenEncoding < 0 ||
            WaitUntil([&] { return EncodingLabel() == labels[burst.chosenEncoding] && !MenuOpen(); });
        const std::string differences = CompareWithFile(path, model.File());
        if (!arrived || !switched || !differences.empty()) {
            std::ostringstream report;
            report << "seed " << seed << ", burst " << bursts << " after " << done << " steps, from view offset "
                   << offsetBefore << ":\n";
            if (!arrived)
                report << "the closing byte " << int(burst.closingValue) << " never reached offset "
                       << burst.closingOffset << "\n";
            if (!switched)
                report << "the encoding label does not show the encoding chosen, or a menu is still open\n";
            if (!differences.empty())
                report << "the file differs from the model: " << differences << "\n";
            // A box takes the keys that follow it: say which one stands.
            WindowGeometry box;
            for (const char* caption : {"Ошибка", "Предупреждение", "Varnel"})
                if (m_screen->FindWindow(caption, &box))
                    report << "a box \"" << caption << "\" is showing\n";
            if (!std::filesystem::exists(path))
                report << "the file is no longer at " << path << "\n";
            report << "the burst before it:\n" << previous << "the burst:\n";
            for (const Action& a : burst.actions)
                report << "  " << Describe(a, place) << "\n";
            FAIL() << report.str();
        }
        previous.clear();
        for (const Action& a : burst.actions)
            previous += "  " + Describe(a, place) + "\n";
        done += burst.steps;
        stops += burst.stops;
        menus += burst.chosenEncoding >= 0;
        ++bursts;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("seed %llu: %d steps in %d bursts, %zu bytes written, %d refreshes, %d stops, %d encoding switches, "
                "%.1f s, the window at %d,%d\n",
                (unsigned long long)seed, done, bursts, model.WriteLog().size(), model.Refreshes(), stops, menus,
                seconds, place.windowLeft, place.windowTop);
}

INSTANTIATE_TEST_SUITE_P(Sessions, RandomUseUnderX,
                         testing::Values(Session::FewPages, Session::BeyondFourGib,
                                         Session::FewPagesUnderWindowManager),
                         [](const testing::TestParamInfo<Session>& info) {
                             switch (info.param) {
                             case Session::FewPages: return std::string("FewPages");
                             case Session::BeyondFourGib: return std::string("BeyondFourGib");
                             default: return std::string("FewPagesUnderWindowManager");
                             }
                         });

}  // namespace
