// Hooks for tests and benchmarks: real input through a top-level window's
// surface (synthetic toolkit events, the same road as the user's input),
// the backing image, and stand-ins for the modal boxes. Program code does
// not use this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/public/CString.h"
#include "platform/public/WinTypes.h"
#include "platform/testing/Seam.h"

class CWnd;
class QAccessibleInterface;
class QWidget;

namespace platform_testing {

// Starts the toolkit once for the process (offscreen when no platform is
// set) and sets the resource table.
void EnsureApplication();
// Ends what EnsureApplication started, before main returns: destroys the
// windows left, deletes the widgets of destroyed windows, then the
// toolkit's application object.
void EndApplication();

// Runs the event loop until nothing is pending: posted messages, paints,
// and the one flush of each surface.
void ProcessEvents();

// The modal window that is up, or null: a toolkit box, or the Open dialog,
// which runs modal with a loop of the layer's own.
QWidget* ModalWindow();

// Mouse input at a point in the client coordinates of a top-level window.
void MouseMove(CWnd* topLevel, int x, int y, UINT keyFlags = 0);
void MouseButton(CWnd* topLevel, int x, int y, bool down);
void Click(CWnd* topLevel, int x, int y);
void DoubleClick(CWnd* topLevel, int x, int y);

// A key press and release on a top-level window, as the toolkit would
// deliver it: virtual-key code, the text it types ("" for none) and
// modifiers (MK_SHIFT, MK_CONTROL, and ALT_MODIFIER).
constexpr UINT ALT_MODIFIER = 0x10000;
void Key(CWnd* topLevel, UINT vk, const char* text = "", UINT modifiers = 0);
// A key held down for repeats auto-repeats, then let go.
void HoldKey(CWnd* topLevel, UINT vk, int repeats, const char* text = "");
// Types each character of a UTF-8 text as a key (a character with no key
// on a US keyboard comes as its text alone).
void Type(CWnd* topLevel, const char* text);

// The toolkit's clipboard, as another program would set and read it (UTF-8).
void SetClipboardText(const char* utf8);
std::string ClipboardText();

// The backing image of a top-level window's client area.
COLORREF Pixel(CWnd* topLevel, int x, int y);
int SurfaceWidth(CWnd* topLevel);
// Every device pixel of the backing image, row by row (0xAARRGGBB).
std::vector<std::uint32_t> DevicePixels(CWnd* topLevel);
// Gives the surface another device pixel ratio, as a move of the window
// to a screen of that scale does; every window in it is to be painted.
void SetSurfaceScale(CWnd* topLevel, double devicePixelRatio);
int SurfaceHeight(CWnd* topLevel);
bool SaveSurface(CWnd* topLevel, const char* pngPath);
// A pixel of the client area as the screen shows it: what the flushes
// have sent, read back from the toolkit (0xFFFFFFFF outside).
COLORREF ScreenPixel(CWnd* topLevel, int x, int y);
// How many times the surface has been flushed to the screen.
int FlushCount(CWnd* topLevel);
// The area, in pixels of the client area, that the last flush sent.
long LastFlushArea(CWnd* topLevel);
// Asks for a flush of the whole surface with nothing painted (the floor
// under every paint that reaches the screen).
void FlushWhole(CWnd* topLevel);
// Kept pictures of cells: off, every paint draws (a reference); their
// memory now and the bound on it at a device pixel ratio of 1.
void SetCellImagesEnabled(bool enabled);
std::size_t KeptCellImageBytes();
std::size_t KeptCellImageBudget();
// What the kept pictures of single glyphs take, and may take at a ratio of 1.
std::size_t KeptGlyphPictureBytes();
std::size_t KeptGlyphPictureBudget();
// Every kept picture let go, the bound back to a ratio of 1 and pictures
// on: a test that counts them starts as the program does.
void ForgetKeptPictures();
// The toolkit timer objects behind window timers, those waiting for their
// deletion included.
int TimerObjectCount();

// The toolkit's close of a top-level window (its close box).
void CloseWindow(CWnd* topLevel);
// Chooses a menu item of a top-level window's menu bar, as a click on it
// does; false when there is no such item or it is grayed.
bool TriggerMenuItem(CWnd* topLevel, UINT commandId);
// The check mark the menu bar shows for an item.
bool IsMenuItemChecked(CWnd* topLevel, UINT commandId);
// The pixel sizes of the toolkit window's icon, smallest first.
std::vector<int> WindowIconSizes(CWnd* topLevel);

// The accessible objects a reader gets: a top-level window's client area
// (its surface widget, as the toolkit's query gives it), and any window's
// own (a top-level window's is its toolkit window).
QAccessibleInterface* AccessibleSurface(CWnd* topLevel);
QAccessibleInterface* AccessibleWindow(CWnd* wnd);
// The accessibility events the layer has built so far.
unsigned long AccessibleEventsBuilt();

// Message boxes: when a hook is set it answers instead of the real box.
using MessageBoxHook = platform_seam::MessageBoxHook;
void SetMessageBoxHook(MessageBoxHook hook);
// The Open dialog: the hook fills the path and returns IDOK or IDCANCEL.
using FileDialogHook = platform_seam::FileDialogHook;
void SetFileDialogHook(FileDialogHook hook);
// The file layer's system calls: the hook is asked before each one and
// answers 0 to let it run or an errno value to make it fail with that;
// an empty hook lets every call run. Counters in the hook pick the call.
void SetFileFaultHook(platform_seam::FileFaultHook hook);

}  // namespace platform_testing
