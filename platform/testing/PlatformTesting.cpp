// Test hooks: synthetic toolkit events through the surface's own road.
#include "platform/testing/PlatformTesting.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/public/CWnd.h"
#include "platform/drawing/KeptPictures.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/window/Window.h"
#include "platform/dialogs/Dialogs.h"

using namespace platform_internal;

namespace {

// Drives and inspects a top-level window from outside. The hooks come through here from a window
// to the record of its root, then to the surface widget that takes synthetic events, or to the
// backing image that is read back. Input is delivered before the hook returns, while posted
// messages, paints and flushes wait for ProcessEvents, so a test calls that between input and
// reading pixels. A null window gives a null record.
WindowRecord* TopOf(CWnd* wnd) { return wnd ? RootOf(Record(wnd->m_hWnd)) : nullptr; }

Qt::KeyboardModifiers QtModifiers(UINT flags)
{
    Qt::KeyboardModifiers m;
    if (flags & MK_SHIFT)
        m |= Qt::ShiftModifier;
    if (flags & MK_CONTROL)
        m |= Qt::ControlModifier;
    if (flags & platform_testing::ALT_MODIFIER)
        m |= Qt::AltModifier;
    return m;
}

Qt::MouseButtons QtButtons(UINT flags)
{
    Qt::MouseButtons b;
    if (flags & MK_LBUTTON)
        b |= Qt::LeftButton;
    if (flags & MK_RBUTTON)
        b |= Qt::RightButton;
    return b;
}

// Here button is the one that changed, and flags hold the buttons and modifiers in force after the
// change. The event may live on the stack because sendEvent delivers it at once and takes no
// ownership.
void SendMouse(CWnd* topLevel, QEvent::Type type, int x, int y, Qt::MouseButton button, UINT flags)
{
    QWidget* surface = SurfaceWidget(TopOf(topLevel));
    if (!surface)
        return;
    const QPointF local(x, y);
    QMouseEvent e(type, local, local, surface->mapToGlobal(local), button, QtButtons(flags), QtModifiers(flags));
    QApplication::sendEvent(surface, &e);
}

bool Busy()
{
    if (!QueueIsEmpty() || PaintPassPending())
        return true;
    for (HWND h : TopLevelWindows()) {
        WindowRecord* rec = Record(h);
        QWidget* w = TopWidget(rec);
        // A pending flush counts only for a visible, exposed window. One that is not on the screen
        // could keep its flush pending, and ProcessEvents would then use up all its rounds.
        if (FlushPending(rec) && w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed())
            return true;
    }
    return false;
}

}  // namespace

namespace platform_testing {

QWidget* ModalWindow() { return InnermostModal(); }

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    // This must come before the application object is built, since Qt picks its platform in that
    // constructor. A platform already set in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The application object keeps references to argc and argv for as long as it lives, so they
    // are static.
    static int argc = 1;
    static char name[] = "varnel-tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    // Otherwise closing the last window in one test would ask the application to quit while later
    // tests still need it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void EndApplication()
{
    if (!QCoreApplication::instance())
        return;
    // Windows go first, because widgets must not outlive the application object.
    EndWindows();
    delete QCoreApplication::instance();
}

void ProcessEvents()
{
    // The bound lets the call return even when the work keeps renewing itself, as with a handler
    // that posts again each time. Otherwise the loop ends after the first round that leaves
    // nothing pending.
    for (int i = 0; i < 200; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // What the program's event loop deletes at its next turn (the
        // widgets of destroyed windows, killed timers) goes here too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!Busy())
            break;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void MouseMove(CWnd* topLevel, int x, int y, UINT keyFlags)
{
    SendMouse(topLevel, QEvent::MouseMove, x, y, Qt::NoButton, keyFlags);
}

void MouseButton(CWnd* topLevel, int x, int y, bool down)
{
    // On release the left button is no longer held, so the flags are 0 although the event still
    // names that button.
    SendMouse(topLevel, down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, x, y, Qt::LeftButton,
              down ? MK_LBUTTON : 0);
}

void Click(CWnd* topLevel, int x, int y)
{
    MouseButton(topLevel, x, y, true);
    MouseButton(topLevel, x, y, false);
}

void DoubleClick(CWnd* topLevel, int x, int y)
{
    // The toolkit's order: press, release, double click, release.
    Click(topLevel, x, y);
    SendMouse(topLevel, QEvent::MouseButtonDblClick, x, y, Qt::LeftButton, MK_LBUTTON);
    MouseButton(topLevel, x, y, false);
}

void Key(CWnd* topLevel, UINT vk, const char* text, UINT modifiers)
{
    QWidget* surface = SurfaceWidget(TopOf(topLevel));
    if (!surface)
        return;
    int key = QtKeyFromVk(vk);
    // Qt reports Shift+Tab as a key of its own, not as Tab with a modifier.
    if (vk == VK_TAB && (modifiers & MK_SHIFT))
        key = Qt::Key_Backtab;
    const QString t = QString::fromUtf8(text ? text : "");
    QKeyEvent press(QEvent::KeyPress, key, QtModifiers(modifiers), t);
    QApplication::sendEvent(surface, &press);
    QKeyEvent release(QEvent::KeyRelease, key, QtModifiers(modifiers), t);
    QApplication::sendEvent(surface, &release);
}

void HoldKey(CWnd* topLevel, UINT vk, int repeats, const char* text)
{
    QWidget* surface = SurfaceWidget(TopOf(topLevel));
    if (!surface)
        return;
    const int key = QtKeyFromVk(vk);
    const QString t = QString::fromUtf8(text ? text : "");
    // As X11 delivers a held key: each repeat is a release and a press,
    // both marked as auto-repeated; only the last release is real.
    QKeyEvent first(QEvent::KeyPress, key, Qt::NoModifier, t);
    QApplication::sendEvent(surface, &first);
    // With repeats at 2 the window gets six events: the first press, two pairs of release and
    // press, and the last release. That makes three presses.
    for (int i = 0; i < repeats; ++i) {
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, t, true);
        QApplication::sendEvent(surface, &up);
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, t, true);
        QApplication::sendEvent(surface, &down);
    }
    QKeyEvent last(QEvent::KeyRelease, key, Qt::NoModifier, t);
    QApplication::sendEvent(surface, &last);
}

void Type(CWnd* topLevel, const char* text)
{
    for (const char* p = text; p && *p;) {
        // One character, in UTF-8: a letter of another script is one key.
        const auto lead = static_cast<unsigned char>(*p);
        // The lead byte gives the length of the sequence: 0xD0 means 2 bytes, 0xE2 means 3. A
        // sequence cut short by the end of the text stops at the terminator.
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        std::string s(1, *p++);
        for (int i = 1; i < length && *p; ++i)
            s += *p++;
        const char c = s[0];
        // Stays 0 for a character with no branch below, which then arrives as text without a
        // virtual key.
        UINT vk = 0;
        UINT mods = 0;
        if (c >= 'a' && c <= 'z') {
            // Letter keys carry the capital's code, so 'c' and 'C' both send 'C' and differ only
            // in MK_SHIFT.
            vk = UINT(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            vk = UINT(c);
            mods = MK_SHIFT;
        } else if (c >= '0' && c <= '9') {
            vk = UINT(c);
        } else if (c == ' ') {
            vk = VK_SPACE;
        } else if (c == '-') {
            vk = 0xBD;
        } else if (c == '+') {
            vk = 0xBB;
            mods = MK_SHIFT;
        }
        Key(topLevel, vk, s.c_str(), mods);
    }
}

void SetClipboardText(const char* utf8)
{
    QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8 ? utf8 : ""));
}

std::string ClipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }

COLORREF Pixel(CWnd* topLevel, int x, int y)
{
    QImage* image = TopImage(TopOf(topLevel));
    // RGB leaves the top byte zero, so 0xFFFFFFFF can't be mistaken for a colour, white included.
    if (!image)
        return 0xFFFFFFFF;
    const qreal dpr = image->devicePixelRatio();
    // Client coordinates become device pixels: at a ratio of 1.5, x = 4 reads column 6.
    const QPoint p(qRound(x * dpr), qRound(y * dpr));
    if (!image->valid(p))
        return 0xFFFFFFFF;
    const QRgb c = image->pixel(p);
    return RGB(BYTE(qRed(c)), BYTE(qGreen(c)), BYTE(qBlue(c)));
}

std::vector<std::uint32_t> DevicePixels(CWnd* topLevel)
{
    std::vector<std::uint32_t> pixels;
    QImage* image = TopImage(TopOf(topLevel));
    if (!image)
        return pixels;
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x)
            pixels.push_back(image->pixel(x, y));
    return pixels;
}

void SetSurfaceScale(CWnd* topLevel, double devicePixelRatio)
{
    SetTopScale(TopOf(topLevel), devicePixelRatio);
}

int SurfaceWidth(CWnd* topLevel)
{
    QImage* image = TopImage(TopOf(topLevel));
    // The image is measured in device pixels, so 300 of them at a ratio of 1.5 give a width of
    // 200.
    return image ? qRound(image->width() / image->devicePixelRatio()) : 0;
}

int SurfaceHeight(CWnd* topLevel)
{
    QImage* image = TopImage(TopOf(topLevel));
    return image ? qRound(image->height() / image->devicePixelRatio()) : 0;
}

bool SaveSurface(CWnd* topLevel, const char* pngPath)
{
    QImage* image = TopImage(TopOf(topLevel));
    return image && image->save(QString::fromLocal8Bit(pngPath), "PNG");
}

COLORREF ScreenPixel(CWnd* topLevel, int x, int y)
{
    QWidget* surface = SurfaceWidget(TopOf(topLevel));
    QWidget* top = TopWidget(TopOf(topLevel));
    if (!surface || !top || !top->screen())
        return 0xFFFFFFFF;
    // The grab takes coordinates of the toolkit window, and the surface may stand at an offset
    // inside it.
    const QPoint at = surface->mapTo(top, QPoint(x, y));
    const QImage shown = top->screen()->grabWindow(top->winId(), at.x(), at.y(), 1, 1).toImage();
    if (shown.isNull())
        return 0xFFFFFFFF;
    const QRgb c = shown.pixel(0, 0);
    return RGB(BYTE(qRed(c)), BYTE(qGreen(c)), BYTE(qBlue(c)));
}

int FlushCount(CWnd* topLevel) { return TopFlushCount(TopOf(topLevel)); }

long LastFlushArea(CWnd* topLevel) { return TopLastFlushArea(TopOf(topLevel)); }

void FlushWhole(CWnd* topLevel)
{
    WindowRecord* top = TopOf(topLevel);
    if (top)
        RequestFlush(top, ClientRectOf(top));
}

int TimerObjectCount() { return platform_internal::TimerObjectCount(); }

void SetCellImagesEnabled(bool enabled) { platform_seam::CellImagesOff() = !enabled; }

std::size_t KeptCellImageBytes() { return CellImageBytes(); }

std::size_t KeptCellImageBudget() { return CellImageBudget(); }

std::size_t KeptGlyphPictureBytes() { return GlyphPictureBytes(); }
void ForgetKeptPictures()
{
    // The qualified name reaches the layer's function; without it this hook would call itself.
    platform_internal::ForgetKeptPictures();
    SetCellImagesEnabled(true);
}

std::size_t KeptGlyphPictureBudget() { return GlyphPictureBudget(); }

void CloseWindow(CWnd* topLevel)
{
    // The window gets a close event as from its close box, so its handler may still refuse.
    if (QWidget* w = TopWidget(TopOf(topLevel)))
        w->close();
}

bool TriggerMenuItem(CWnd* topLevel, UINT commandId)
{
    WindowRecord* top = TopOf(topLevel);
    QAction* action = top ? ActionOf(top->menu, commandId) : nullptr;
    // Checked here so that the result tells whether the command ran; trigger itself reports
    // nothing.
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

bool IsMenuItemChecked(CWnd* topLevel, UINT commandId)
{
    WindowRecord* top = TopOf(topLevel);
    QAction* action = top ? ActionOf(top->menu, commandId) : nullptr;
    // False means either unchecked or no such item.
    return action && action->isChecked();
}

std::vector<int> WindowIconSizes(CWnd* topLevel)
{
    std::vector<int> sizes;
    if (QWidget* w = TopWidget(TopOf(topLevel)))
        for (const QSize& s : w->windowIcon().availableSizes())
            sizes.push_back(s.width());
    // Sorted so that tests don't depend on the order in which the icon lists its sizes. Equal
    // widths stay as separate entries.
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

// The hook stays in place for later tests until another is set; an empty one takes it away.
void SetMessageBoxHook(MessageBoxHook hook) { platform_seam::MessageBoxStandIn() = std::move(hook); }

void SetFileDialogHook(FileDialogHook hook) { platform_seam::FileDialogStandIn() = std::move(hook); }

void SetFileFaultHook(platform_seam::FileFaultHook hook) { platform_seam::FileFaultStandIn() = std::move(hook); }

}  // namespace platform_testing

namespace platform_testing {

QAccessibleInterface* AccessibleSurface(CWnd* topLevel)
{
    QWidget* surface = SurfaceWidget(TopOf(topLevel));
    // Qt owns the interface it returns, so the caller must not delete it.
    return surface ? QAccessible::queryAccessibleInterface(surface) : nullptr;
}

QAccessibleInterface* AccessibleWindow(CWnd* wnd)
{
    // Asks for the window itself, not its root, so a child window can be inspected too.
    return wnd ? platform_internal::AccessibleOf(wnd->m_hWnd) : nullptr;
}

unsigned long AccessibleEventsBuilt() { return platform_seam::AccessibleEventsBuilt(); }

}  // namespace platform_testing
