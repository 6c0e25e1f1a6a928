#include "XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

XScreen::XScreen(const std::string& displayName) : m_display(XOpenDisplay(displayName.c_str())) {}

XScreen::~XScreen()
{
    if (m_display != nullptr)
        XCloseDisplay(m_display);
}

int XScreen::Width() const { return DisplayWidth(m_display, DefaultScreen(m_display)); }
int XScreen::Height() const { return DisplayHeight(m_display, DefaultScreen(m_display)); }

static bool HasName(Display* display, Window window, const std::string& name)
{
    char* text = nullptr;
    if (XFetchName(display, window, &text) == 0 || text == nullptr)
        return false;
    const bool same = name == text;
    XFree(text);
    return same;
}

bool XScreen::FindWindow(const std::string& name, WindowGeometry* geometry)
{
    Window root = DefaultRootWindow(m_display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(m_display, root, &root, &parent, &children, &count) == 0)
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(m_display, children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable || !HasName(m_display, children[i], name))
            continue;
        geometry->id = children[i];
        geometry->x = attributes.x;
        geometry->y = attributes.y;
        geometry->width = attributes.width;
        geometry->height = attributes.height;
        found = true;
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

std::uint32_t XScreen::RootPixel(int x, int y)
{
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, 1, 1, AllPlanes,
                              ZPixmap);
    if (image == nullptr)
        return 0xFFFFFFFF;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // A 24-bit TrueColor root: red, green, blue from the high byte down.
    return std::uint32_t(pixel & 0xFFFFFF);
}
