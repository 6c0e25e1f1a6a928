// Looking at an X display from a test: find a top-level window by its
// name and read pixels of the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

struct WindowGeometry {
    unsigned long id = 0;
    int x = 0, y = 0;  // on the root window
    int width = 0, height = 0;
};

class XScreen {
public:
    explicit XScreen(const std::string& displayName);
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool IsOpen() const { return m_display != nullptr; }
    int Width() const;
    int Height() const;
    // A mapped top-level window whose name is exactly the given one (also
    // inside a window manager's frame), with its place on the root.
    bool FindWindow(const std::string& name, WindowGeometry* geometry);
    // A window manager runs on the display (it has said so on the root).
    bool HasWindowManager();
    // The title of the window the window manager calls active ("" for none).
    std::string ActiveWindowName();
    // The title of the top-level window that has the keyboard ("" for none).
    std::string FocusedWindowName();
    // The pixel of the root window at x, y as 0xRRGGBB.
    std::uint32_t RootPixel(int x, int y);
    // A region of the root window, row by row, as 0xRRGGBB.
    std::vector<std::uint32_t> Capture(int x, int y, int width, int height);

private:
    _XDisplay* m_display = nullptr;
};
