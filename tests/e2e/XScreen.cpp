#include "XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

// Windows come and go while a test looks at them (a message box closing
// between XQueryTree and XGetWindowAttributes): the default handler would
// end the whole test process on that BadWindow, leaving its programs
// behind. The failed request returns its failure value instead.
static int IgnoreXError(Display*, XErrorEvent*) { return 0; }

XScreen::XScreen(const std::string& displayName) : m_display(XOpenDisplay(displayName.c_str()))
{
    XSetErrorHandler(IgnoreXError);
}

XScreen::~XScreen()
{
    if (m_display != nullptr)
        XCloseDisplay(m_display);
}

int XScreen::Width() const { return DisplayWidth(m_display, DefaultScreen(m_display)); }
int XScreen::Height() const { return DisplayHeight(m_display, DefaultScreen(m_display)); }

// The window's title: _NET_WM_NAME in UTF-8 when it has one, else WM_NAME,
// which Xlib hands out only as a Latin-1 STRING.
static std::string NameOf(Display* display, Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr && type == utf8 && format == 8)
        name.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr)
        XFree(data);
    if (name.empty()) {
        char* text = nullptr;
        if (XFetchName(display, window, &text) != 0 && text != nullptr) {
            name = text;
            XFree(text);
        }
    }
    return name;
}

static bool HasName(Display* display, Window window, const std::string& name)
{
    return NameOf(display, window) == name;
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

std::vector<std::uint32_t> XScreen::Capture(int x, int y, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, unsigned(width),
                              unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    pixels.reserve(std::size_t(width) * std::size_t(height));
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            pixels.push_back(std::uint32_t(XGetPixel(image, i, j) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
}
