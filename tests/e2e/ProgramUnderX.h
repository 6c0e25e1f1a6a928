// The real varnel binary on a virtual X server of its own, for the
// end-to-end tests: started, waited for, looked at and driven with real X
// input (xdotool), and stopped by pid at the end, also after a failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ReaderDesktop.h"
#include "XScreen.h"
#include "mainwnd/ByteGridLayout.h"

constexpr int SCREEN_WIDTH = 1280;
constexpr int SCREEN_HEIGHT = 1024;
constexpr POINT ORIGIN{9, 10};
// The client surface: its right and bottom edges are the window's.
constexpr int CLIENT_WIDTH = ORIGIN.x + OUTER_RIGHT;
constexpr int CLIENT_HEIGHT = ORIGIN.y + OUTER_BOTTOM;
constexpr std::uint32_t CELL_RGB = 0xE6FFFF;  // CELL_BK_NORMAL 0xFFFFE6 as RGB
constexpr std::uint32_t BLACK = 0x000000;

std::string Hex(std::uint32_t rgb);
bool IsInk(std::uint32_t rgb);  // dark enough to be text or a frame

// How to start the program: by default the one of this build. A scale
// other than 1 starts it with that QT_SCALE_FACTOR, and the client
// geometry below is then in device pixels. env: NAME=value settings
// besides its display; workingDir: where it starts, when given.
struct StartOptions {
    std::string program = VARNEL_EXE;
    int scale = 1;
    // Each member has an initializer, so that designated initializers may
    // leave any out without a missing-initializer warning.
    std::vector<std::string> env{};
    std::string workingDir{};
};

// The program runs on a desktop with the accessibility bus switched on,
// so that a test reads what the toolkit's own dialogs hold (the Open
// dialog's name field) instead of guessing when they have caught up. A
// failed test leaves its screenshot and the program's standard error in
// VARNEL_BUILD_DIR/e2e-failures/, named in one more failure message.
class ProgramUnderX : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program and waits until its main window shows its first
    // painted frame; fills m_main. A fatal failure when it does not.
    void StartAndWaitForPaint(const StartOptions& options = {});
    // Waits until a window of that name is mapped (or, with false, gone).
    bool WaitForWindow(const std::string& name, bool mapped, WindowGeometry* geometry = nullptr);
    // Waits until the window of that name has the keyboard: a window just
    // mapped may not have taken it yet, and keys typed before go elsewhere.
    bool WaitForKeyboard(const std::string& name);
    // The pointer over the character cell, then a wait until its highlight
    // shows: the same step of the program gives its hex cell the keyboard.
    void HoverCell(int column, int row);
    // xdotool with these arguments on the test's display.
    CommandResult Xdotool(const std::string& arguments);
    // A PNG of the whole screen, kept when VARNEL_KEEP_SCREENSHOTS names
    // a directory.
    std::filesystem::path Screenshot(const std::string& name);
    int ClientTop() const { return m_main.y + m_main.height - CLIENT_HEIGHT * m_scale; }
    int MenuHeight() const { return m_main.height - CLIENT_HEIGHT * m_scale; }
    // The screen x of the centres of the menu bar's titles, left to right,
    // found from the ink of their letters.
    std::vector<int> MenuTitleCentres();
    // The pixels of a screen area once two captures 40 ms apart agree
    // (at most about two seconds).
    std::vector<std::uint32_t> CaptureAtRest(int x, int y, int width, int height);
    // Clicks a title of the menu bar, waits until its menu has opened over
    // the grid, then clicks its first item.
    void ChooseFirstItemOf(int titleCentre);
    // The screen centre of a cell window of the grid.
    std::string ScreenPointOf(const RECT& clientRect) const;

    // Polls the condition until it holds or the time is up.
    static bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
    // Clicks a title of the menu bar, waits until its menu has opened over
    // the grid, then presses these keys in it ("Down Return" chooses the
    // first enabled item).
    void ChooseByKeys(int titleCentre, const std::string& keys);
    // Файл > Открыть, then the path entered into the toolkit's Open
    // dialog. Fails the test when no Open dialog comes or its name field
    // never holds the path. The caller awaits the outcome (the caption, a
    // box).
    void OpenThroughDialog(const std::string& path);
    // With the Open dialog up: once its name field has the keyboard, the
    // text typed, and Return once the field holds all of it (open_dialog.py,
    // which scripts/screenshot uses too).
    void EnterInOpenDialog(const std::string& text);
    // Waits until the Open dialog's name field holds the text.
    void ExpectNameField(const std::string& text);
    // The pixels of a rectangle of the main window's client area.
    std::vector<std::uint32_t> CaptureClient(const RECT& clientRect);
    bool WaitForExit();
    // The file's byte at the offset reads this value within the time.
    static bool WaitForByte(const std::string& path, std::uint64_t offset, std::uint8_t value);

    // The window manager, for the tests that need one: started on the
    // test's display; false (and the test skipped) when it is missing.
    bool StartWindowManager();

    // The accessibility desktop's reader on this display: a helper script
    // with these arguments.
    CommandResult Reader(const std::string& script, const std::string& arguments);
    // What the program wrote to its standard error so far.
    std::string ProgramErrors() const;

    std::filesystem::path m_dir;
    ChildProcess m_windowManager;
    VirtualDisplay m_display;
    ReaderDesktop m_reader;
    std::unique_ptr<XScreen> m_screen;
    ChildProcess m_program;
    WindowGeometry m_main;
    int m_scale = 1;
    // The virtual screen's size; a fixture may set it in its constructor.
    int m_screenWidth = SCREEN_WIDTH;
    int m_screenHeight = SCREEN_HEIGHT;
};
