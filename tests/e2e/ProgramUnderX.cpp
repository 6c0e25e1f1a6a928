/*
 * Runs a program in a private X session for each test and gives tests ways to send it input, read
 * the screen and read its files. Setup goes from the temporary directory to the display, the
 * screen connection and the accessibility reader, and teardown stops them with the display last.
 * Once the first frame is painted, the main window's geometry and the scale are held in members,
 * and the coordinate helpers below compute from them. Input goes out as xdotool command lines or
 * through a Python helper script, and results are found by polling pixels, windows or bytes until
 * a deadline.
 */
#include "ProgramUnderX.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

// Pads to six digits, so 0xFF gives "0000FF". A value above 24 bits comes out longer, at most
// eight digits, which the buffer holds.
std::string Hex(std::uint32_t rgb)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", rgb);
    return text;
}

bool IsInk(std::uint32_t rgb)
{
    const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    // Ink is an average channel value under 128: 0x7F7F7F sums to 381 and is ink, 0x808080 sums to
    // 384 and is not. CELL_RGB sums to 740, well clear of the limit.
    return r + g + b < 3 * 128;
}

namespace {

// A word for the shell, whatever it holds.
std::string Quoted(const std::string& text)
{
    // Inside single quotes the shell leaves every character as it is, except the quote itself.
    // That one closes the string, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'.
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string LastLines(const std::string& text, int count)
{
    // The line break before the last count lines (the final break counts
    // as one); the whole text when it has fewer.
    std::size_t start = text.size();
    // One break more than count is sought, because the final one ends the last line. For
    // "a\nb\nc\n" and a count of 2 the breaks at 5, 3 and 1 are found, and the text after 1,
    // "b\nc\n", is returned. Empty text skips the loop and gives an empty string.
    for (int i = 0; i <= count && start > 0; ++i) {
        const std::size_t lineBreak = text.rfind('\n', start - 1);
        if (lineBreak == std::string::npos)
            return text;
        start = lineBreak;
    }
    return start < text.size() ? text.substr(start + 1) : std::string();
}

}  // namespace

void ProgramUnderX::SetUp()
{
    // mkdtemp writes the name it chose over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/varnel-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
    ASSERT_TRUE(m_display.Start(m_screenWidth, m_screenHeight)) << "Xvfb did not start";
    m_screen = std::make_unique<XScreen>(m_display.Name());
    ASSERT_TRUE(m_screen->IsOpen());
    // A skip here leaves out the test body, but googletest still calls TearDown, which stops what
    // has been started so far.
    if (RunCommand("/usr/bin/python3 -c 'import pyatspi'").status != 0)
        GTEST_SKIP() << "python3-pyatspi is not installed (scripts/setup installs it)";
    if (!m_reader.Start(m_display.Name()))
        GTEST_SKIP() << "no accessibility desktop to read the program's dialogs: " << m_reader.Missing();
}

void ProgramUnderX::TearDown()
{
    // What the screen showed when a check failed, and what the program
    // said, kept where the failure message names them.
    const bool failed = HasFailure();
    // The picture must come before the program is stopped, while its windows are still up.
    // m_screen is null when SetUp ended before opening it.
    if ((failed || std::getenv("VARNEL_KEEP_SCREENSHOTS")) && m_screen && m_display.Running())
        Screenshot("at-failure");
    m_program.Stop();
    m_reader.Stop();
    m_windowManager.Stop();
    // Xlib ends the process when its server goes away under it.
    m_screen.reset();
    m_display.Stop();
    if (failed) {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        // Names of parameterized tests contain slashes, which would make nested directories:
        // "Sessions/RandomUseUnderX" becomes "Sessions_RandomUseUnderX".
        for (char& c : name)
            if (c == '/')
                c = '_';
        const fs::path kept = fs::path(VARNEL_BUILD_DIR) / "e2e-failures" / name;
        // The overloads taking an error code report a file system error there instead of throwing,
        // so a failed copy does not keep the rest of the teardown from running.
        std::error_code ignored;
        // Files of an earlier failure of the same test go first, so that the directory holds one
        // run only.
        fs::remove_all(kept, ignored);
        fs::create_directories(kept, ignored);
        fs::copy(m_dir, kept, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ignored);
        ADD_FAILURE() << "what the screen showed: " << (kept / "at-failure.png").string()
                      << "\nthe program's standard error: " << (kept / "varnel-stderr.txt").string()
                      << ", ending:\n" << LastLines(ProgramErrors(), 30);
    }
    if (const char* keep = std::getenv("VARNEL_KEEP_SCREENSHOTS")) {
        std::error_code ignored;
        fs::copy(m_dir, keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 ignored);
    }
    // Comes last: the copies above and ProgramErrors all read from this directory.
    fs::remove_all(m_dir);
}

std::string ProgramUnderX::ProgramErrors() const
{
    // Reads the file from its start at each call. When it cannot be opened the result is an empty
    // string.
    std::ifstream in(m_dir / "varnel-stderr.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

CommandResult ProgramUnderX::Reader(const std::string& script, const std::string& arguments)
{
    // The reader's settings go in front of the one command through env, so the test process keeps
    // its own environment. The arguments are passed to the shell as they stand: callers quote
    // whatever may hold spaces or quotes.
    std::string line = "env";
    for (const std::string& setting : m_reader.Environment())
        line += " " + Quoted(setting);
    return RunCommand(line + " /usr/bin/python3 " + Quoted(std::string(VARNEL_SOURCE_DIR "/tests/e2e/") + script) +
                      " " + arguments);
}

bool ProgramUnderX::StartWindowManager()
{
    if (RunCommand("command -v openbox").status != 0)
        return false;
    if (!m_windowManager.Start({"openbox", "--sm-disable"}, {"DISPLAY=" + m_display.Name()}))
        return false;
    // A started process does not manage windows yet, so the answer waits until the screen reports
    // a window manager.
    return WaitUntil([&] { return m_screen->HasWindowManager(); });
}

void ProgramUnderX::StartAndWaitForPaint(const StartOptions& options)
{
    // Set before the wait below, because ClientTop multiplies by it.
    m_scale = options.scale;
    std::vector<std::string> env{"DISPLAY=" + m_display.Name(), "QT_QPA_PLATFORM=xcb"};
    if (options.scale != 1)
        env.push_back("QT_SCALE_FACTOR=" + std::to_string(options.scale));
    // The reader's settings may name a display too. That one is left out, as DISPLAY is already in
    // the list.
    for (const std::string& setting : m_reader.Environment())
        if (setting.rfind("DISPLAY=", 0) != 0)
            env.push_back(setting);
    env.insert(env.end(), options.env.begin(), options.env.end());
    const std::string errors = (m_dir / "varnel-stderr.txt").string();
    if (options.workingDir.empty())
        ASSERT_TRUE(m_program.Start({options.program}, env, -1, errors));
    else
        // The shell gives way to the program: the pid stays the program's.
        ASSERT_TRUE(m_program.Start({"/bin/sh", "-c", "cd \"$0\" && exec \"$1\"", options.workingDir, options.program},
                                    env, -1, errors));
    // The first character cell in the cell colour is the first painted frame.
    bool painted = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!painted && std::chrono::steady_clock::now() < deadline) {
        // Ends the wait at once when the program dies, instead of using up the 30 seconds, and
        // shows what it wrote.
        ASSERT_TRUE(m_program.Running()) << "varnel ended before showing its window:\n" << ProgramErrors();
        // Each turn fills m_main afresh, so the pixel is looked up where the window is now.
        // Afterwards m_main keeps the last place found: a test whose window moves must fill it
        // again, as WaitForWindow can.
        if (m_screen->FindWindow("Varnel", &m_main)) {
            const RECT cell = CharCellRect(ORIGIN, 0, 0);
            painted = m_screen->RootPixel(m_main.x + (cell.left + 1) * options.scale,
                                          ClientTop() + (cell.top + 1) * options.scale) == CELL_RGB;
        }
        if (!painted)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(painted) << "no painted Varnel window within 30 s:\n" << ProgramErrors();
}

bool ProgramUnderX::WaitForKeyboard(const std::string& name)
{
    return WaitUntil([&] { return m_screen->FocusedWindowName() == name; });
}

bool ProgramUnderX::WaitForWindow(const std::string& name, bool mapped, WindowGeometry* geometry)
{
    WindowGeometry found;
    // Generous: a loaded machine may take long, and a window that is
    // there ends the wait at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        // Comparing with mapped lets one loop wait for either outcome, the window's coming or its
        // going. On a timeout the caller's geometry is left untouched.
        if (m_screen->FindWindow(name, &found) == mapped) {
            if (geometry != nullptr)
                *geometry = found;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

CommandResult ProgramUnderX::Xdotool(const std::string& arguments)
{
    return RunCommand("DISPLAY=" + m_display.Name() + " xdotool " + arguments);
}

fs::path ProgramUnderX::Screenshot(const std::string& name)
{
    const fs::path png = m_dir / (name + ".png");
    const CommandResult shot =
        RunCommand("import -display " + m_display.Name() + " -window root '" + png.string() + "'");
    // Not fatal, so the path is returned even when no picture was made.
    EXPECT_EQ(shot.status, 0) << shot.output;
    return png;
}

std::vector<std::uint32_t> ProgramUnderX::CaptureAtRest(int x, int y, int width, int height)
{
    std::vector<std::uint32_t> last = m_screen->Capture(x, y, width, height);
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        std::vector<std::uint32_t> now = m_screen->Capture(x, y, width, height);
        // Compares with the capture just before, not with the first one, so a change along the way
        // only prolongs the wait. An area that never settles gives its latest capture after 50
        // rounds, without failing.
        if (now == last)
            break;
        last = std::move(now);
    }
    return last;
}

std::vector<int> ProgramUnderX::MenuTitleCentres()
{
    const int width = 400;
    const int height = MenuHeight();
    // A title under the pointer is drawn highlighted, light on dark, and
    // would not be found: the pointer leaves the window, and the bar must
    // be at rest before it is read.
    Xdotool("mousemove 0 0");
    const std::vector<std::uint32_t> bar = CaptureAtRest(m_main.x, m_main.y, width, height);
    std::vector<int> centres;
    int first = -1, last = -1;
    // Walks the columns and joins those with ink into words. An empty capture gives no titles,
    // which callers notice by the count.
    for (int x = 0; x < width && !bar.empty(); ++x) {
        bool ink = false;
        // The two outermost rows at top and bottom are left out, so that a line drawn along the
        // bar's edge does not count as letters.
        for (int y = 2; y < height - 2 && !ink; ++y)
            ink = IsInk(bar[std::size_t(y) * width + x]);
        if (!ink)
            continue;
        // Letters of one word stand closer than the words do.
        if (first >= 0 && x - last > 8) {
            // With ink from 10 to 30 and next at 42, the gap of 12 ends the word and its centre is
            // 20, made a screen position by adding the window's left edge.
            centres.push_back(m_main.x + (first + last) / 2);
            first = -1;
        }
        if (first < 0)
            first = x;
        last = x;
    }
    // The last word has no gap with ink after it to end it, so it is closed here.
    if (first >= 0)
        centres.push_back(m_main.x + (first + last) / 2);
    return centres;
}

void ProgramUnderX::ChooseFirstItemOf(int titleCentre)
{
    const std::string title =
        std::to_string(titleCentre) + " " + std::to_string(m_main.y + MenuHeight() / 2);
    // The menu opens right under its title, over the grid; the item is
    // clicked once it is there: a click goes where the X server sees the
    // pointer, whatever the program has shown.
    const int left = titleCentre - 10, top = m_main.y + MenuHeight() + 2;
    const std::vector<std::uint32_t> before = CaptureAtRest(left, top, 60, 16);
    const CommandResult open = Xdotool("mousemove " + title + " click 1");
    ASSERT_EQ(open.status, 0) << open.output;
    ASSERT_TRUE(WaitUntil([&] { return m_screen->Capture(left, top, 60, 16) != before; }))
        << "the menu did not open";
    // Ten pixels right of the title's centre and ten below the bar, a point within the area just
    // seen to change.
    const std::string item =
        std::to_string(titleCentre + 10) + " " + std::to_string(m_main.y + MenuHeight() + 10);
    const CommandResult r = Xdotool("mousemove " + item + " click 1");
    EXPECT_EQ(r.status, 0) << r.output;
}

std::string ProgramUnderX::ScreenPointOf(const RECT& clientRect) const
{
    return std::to_string(m_main.x + (clientRect.left + clientRect.right) / 2) + " " +
           std::to_string(ClientTop() + (clientRect.top + clientRect.bottom) / 2);
}

bool ProgramUnderX::WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the clock, so it is tried at least once even with no time
    // given, and once more after the last sleep.
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void ProgramUnderX::ChooseByKeys(int titleCentre, const std::string& keys)
{
    // The menu opens right under its title, over the grid.
    const int left = titleCentre - 10, top = m_main.y + MenuHeight() + 2;
    // The area must be at rest first: a refresh still being painted there
    // would pass for the menu opening, and the keys would go to the grid.
    const std::vector<std::uint32_t> before = CaptureAtRest(left, top, 60, 16);
    const CommandResult click = Xdotool("mousemove " + std::to_string(titleCentre) + " " +
                                        std::to_string(m_main.y + MenuHeight() / 2) + " click 1");
    ASSERT_EQ(click.status, 0) << click.output;
    ASSERT_TRUE(WaitUntil([&] { return m_screen->Capture(left, top, 60, 16) != before; }))
        << "the menu did not open";
    // Success here means only that xdotool sent the keys. What they chose takes effect later, and
    // callers wait for it themselves.
    const CommandResult press = Xdotool("key --delay 60 " + keys);
    EXPECT_EQ(press.status, 0) << press.output;
}

void ProgramUnderX::OpenThroughDialog(const std::string& path)
{
    const std::vector<int> titles = MenuTitleCentres();
    ASSERT_EQ(titles.size(), 3u);
    // A fatal assertion only leaves the function it stands in. Without this wrapper a menu that
    // did not open would be followed by a wait for a dialog that cannot come.
    ASSERT_NO_FATAL_FAILURE(ChooseByKeys(titles[0], "Down Return"));
    ASSERT_NO_FATAL_FAILURE(EnterInOpenDialog(path));
}

void ProgramUnderX::EnterInOpenDialog(const std::string& text)
{
    ASSERT_TRUE(WaitForWindow("Открыть", true)) << "no Open dialog";
    // Being mapped is not enough, since the keyboard may still be with the main window.
    ASSERT_TRUE(WaitForKeyboard("Открыть")) << "the Open dialog did not take the keyboard";
    const CommandResult entered = Reader("open_dialog.py", "enter " + Quoted(text));
    ASSERT_EQ(entered.status, 0) << entered.output;
}

void ProgramUnderX::ExpectNameField(const std::string& text)
{
    const CommandResult field = Reader("open_dialog.py", "field " + Quoted(text));
    EXPECT_EQ(field.status, 0) << field.output;
}

void ProgramUnderX::HoverCell(int column, int row)
{
    const RECT cell = CharCellRect(ORIGIN, column, row);
    const CommandResult move = Xdotool("mousemove " + ScreenPointOf(cell));
    ASSERT_EQ(move.status, 0) << move.output;
    // Looks at the same spot, one unit inside the cell's corner, that StartAndWaitForPaint reads:
    // CELL_RGB there is the normal state, BLACK the highlighted one.
    ASSERT_TRUE(WaitUntil([&] {
        return m_screen->RootPixel(m_main.x + (cell.left + 1) * m_scale, ClientTop() + (cell.top + 1) * m_scale) ==
               BLACK;
    })) << "the character cell " << column << "," << row << " did not light up under the pointer";
}

std::vector<std::uint32_t> ProgramUnderX::CaptureClient(const RECT& clientRect)
{
    // The right and bottom edges are exclusive, so the size is the plain difference.
    return m_screen->Capture(m_main.x + clientRect.left, ClientTop() + clientRect.top,
                             clientRect.right - clientRect.left, clientRect.bottom - clientRect.top);
}

bool ProgramUnderX::WaitForExit()
{
    return WaitUntil([&] { return !m_program.Running(); }, 5000);
}

bool ProgramUnderX::WaitForByte(const std::string& path, std::uint64_t offset, std::uint8_t value)
{
    return WaitUntil(
        [&] {
            const std::vector<std::uint8_t> bytes = test_support::ReadFileBytesAt(path, offset, 1);
            // The size is checked first: a read that returned nothing counts as not yet there, and
            // the poll goes on.
            return bytes.size() == 1 && bytes[0] == value;
        },
        3000);
}
