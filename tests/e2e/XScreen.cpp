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

// Depth-first below window: a window manager puts each client window into
// a frame of its own, so a top-level window is a child or grandchild of the
// root.
static bool FindBelow(Display* display, Window window, const std::string& name, int depth, Window* found)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return false;
    bool hit = false;
    for (unsigned int i = 0; i < count && !hit; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        if (HasName(display, children[i], name)) {
            *found = children[i];
            hit = true;
        } else if (depth > 0) {
            hit = FindBelow(display, children[i], name, depth - 1, found);
        }
    }
    if (children != nullptr)
        XFree(children);
    return hit;
}

bool XScreen::FindWindow(const std::string& name, WindowGeometry* geometry)
{
    Window window = 0;
    if (!FindBelow(m_display, DefaultRootWindow(m_display), name, 2, &window))
        return false;
    XWindowAttributes attributes;
    Window child = 0;
    int x = 0, y = 0;
    if (XGetWindowAttributes(m_display, window, &attributes) == 0 ||
        !XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child))
        return false;
    geometry->id = window;
    geometry->x = x;
    geometry->y = y;
    geometry->width = attributes.width;
    geometry->height = attributes.height;
    return true;
}

bool XScreen::HasWindowManager()
{
    const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const bool has = XGetWindowProperty(m_display, DefaultRootWindow(m_display), check, 0, 1, False, AnyPropertyType,
                                        &type, &format, &count, &remaining, &data) == Success &&
                     data != nullptr && count == 1;
    if (data != nullptr)
        XFree(data);
    return has;
}

std::string XScreen::ActiveWindowName()
{
    const Atom active = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    Window window = 0;
    if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), active, 0, 1, False, AnyPropertyType, &type,
                           &format, &count, &remaining, &data) == Success &&
        data != nullptr && count == 1 && format == 32)
        window = Window(*reinterpret_cast<unsigned long*>(data));
    if (data != nullptr)
        XFree(data);
    return window != 0 ? NameOf(m_display, window) : std::string();
}

std::string XScreen::FocusedWindowName()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    // The keyboard may be on a window inside the top-level one (or inside a
    // window manager's frame): the nearest ancestor with a name.
    for (Window w = focus; w != None && w != PointerRoot;) {
        std::string name = NameOf(m_display, w);
        if (!name.empty())
            return name;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, w, &root, &parent, &children, &count))
            break;
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            break;
        w = parent;
    }
    return std::string();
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
