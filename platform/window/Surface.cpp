// One toolkit top-level widget per top-level window: an optional menu bar
// and the surface, which shows the backing image that every window of the
// tree paints into, and turns the toolkit's input into layer input.
#include <QBackingStore>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "platform/public/CWnd.h"
#include "platform/public/CodePage.h"
#include "platform/window/Window.h"

namespace platform_internal {

namespace {

UINT ModifiersOf(Qt::KeyboardModifiers m)
{
    UINT flags = 0;
    if (m & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (m & Qt::ControlModifier)
        flags |= MK_CONTROL;
    if (m & Qt::AltModifier)
        flags |= kAltModifier;
    return flags;
}

UINT MouseFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    UINT flags = ModifiersOf(modifiers) & (MK_SHIFT | MK_CONTROL);
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    return flags;
}

class Surface : public QWidget {
public:
    Surface(QWidget* parent, HWND hwnd) : QWidget(parent), m_hwnd(hwnd)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent* e) override;

    void mouseMoveEvent(QMouseEvent* e) override { Mouse(WM_MOUSEMOVE, e); }
    void mousePressEvent(QMouseEvent* e) override { Press(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            Mouse(WM_LBUTTONDBLCLK, e);
        else
            Press(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            Mouse(WM_LBUTTONUP, e);
        else if (e->button() == Qt::RightButton)
            Mouse(WM_RBUTTONUP, e);
    }
    void keyPressEvent(QKeyEvent* e) override { Key(e, true); }
    void keyReleaseEvent(QKeyEvent* e) override { Key(e, false); }

    // Tab belongs to the windows of the layer, not to the toolkit's chain.
    bool focusNextPrevChild(bool) override { return false; }
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
                keyPressEvent(k);
                return true;
            }
        }
        return QWidget::event(e);
    }

private:
    void Press(QMouseEvent* e)
    {
        if (e->button() == Qt::LeftButton)
            Mouse(WM_LBUTTONDOWN, e);
        else if (e->button() == Qt::RightButton)
            Mouse(WM_RBUTTONDOWN, e);
    }
    void Mouse(UINT message, QMouseEvent* e)
    {
        e->accept();
        const QPoint p = e->position().toPoint();
        const UINT flags = MouseFlagsOf(e->buttons(), e->modifiers());
        const HWND hwnd = m_hwnd;
        RunGuarded([=] { RouteMouse(hwnd, message, p.x(), p.y(), flags); });
    }
    void Key(QKeyEvent* e, bool down)
    {
        e->accept();
        // X11 breaks a held key into release-press pairs; a held key goes
        // up once, when it is let go.
        if (!down && e->isAutoRepeat())
            return;
        UINT vk = VkFromQtKey(e->key());
        UINT mods = ModifiersOf(e->modifiers());
        if (e->key() == Qt::Key_Backtab)
            mods |= MK_SHIFT;
        std::u32string text;
        // Delete types nothing, as on Windows.
        if (e->key() != Qt::Key_Delete)
            for (char32_t c : e->text().toUcs4())
                text += c;
        const HWND hwnd = m_hwnd;
        const bool repeat = e->isAutoRepeat();
        RunGuarded([=] { RouteKey(hwnd, down, vk, repeat, text, mods); });
    }

    HWND m_hwnd;
};

class TopWindow : public QWidget {
public:
    // An owned window is a dialog of its owner, as a window with an owner
    // is on Windows: the window manager keeps it over the owner and knows
    // it for a dialog.
    TopWindow(QWidget* owner, HWND hwnd)
        : QWidget(owner, (owner ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
          m_hwnd(hwnd)
    {
    }

protected:
    bool event(QEvent* e) override
    {
        // Shown on, or moved to, a screen of another scale: the windows
        // paint at that scale, not at the first screen's.
        const QEvent::Type type = e->type();
        if (type == QEvent::Show || type == QEvent::ScreenChangeInternal
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
            || type == QEvent::DevicePixelRatioChange
#endif
        )
            SetTopScale(Record(m_hwnd), devicePixelRatioF());
        return QWidget::event(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        // The window decides: the close box is the system menu's Close.
        e->ignore();
        const HWND hwnd = m_hwnd;
        RunGuarded([hwnd] {
            WindowRecord* rec = Record(hwnd);
            if (rec && rec->Enabled())
                CallWindow(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
    }
    void moveEvent(QMoveEvent* e) override
    {
        WindowRecord* rec = Record(m_hwnd);
        if (!rec || !isVisible())
            return;
        const QPoint p = geometry().topLeft();
        const LONG w = rec->rect.right - rec->rect.left;
        const LONG h = rec->rect.bottom - rec->rect.top;
        rec->rect = RECT{p.x(), p.y(), p.x() + w, p.y() + h};
        PlaceChanged();
    }

private:
    HWND m_hwnd;
};

}  // namespace

struct TopLevel {
    QPointer<TopWindow> widget;
    Surface* surface = nullptr;
    QWidget* menuBar = nullptr;
    // Where the windows paint: once the toolkit's backing store has the
    // widget's size, a view of the surface's part of it, so a flush sends
    // it as it is; before that (and after a resize, until the store has
    // the new size) an image of our own that the flush copies in.
    QImage image;
    bool inStore = false;
    // The store is begun for our painting: its memory stays where it is
    // and the window system is done reading the surface's part.
    QBackingStore* begunStore = nullptr;
    QPainter painter;
    bool painting = false;  // the painter is begun on the image
    double imageDpr = 1.0;  // the image's pixel ratio, taken as the painter begins
    qreal dpr = 1.0;
    int flushes = 0;
    long lastFlushArea = 0;
    bool flushPending = false;
    // What changed in the image since the last flush (surface coordinates).
    // Kept as edges: every paint adds to it.
    RECT damage{0, 0, 0, 0};
    bool damaged = false;
};

unsigned g_paintersEnded = 0;

namespace {

void EndPainter(TopLevel* top)
{
    ++g_paintersEnded;
    if (top->painter.isActive())
        top->painter.end();
    top->painting = false;
    if (top->begunStore) {
        // A store that is not the widget's any more is gone with its window.
        if (top->widget && top->widget->backingStore() == top->begunStore)
            top->begunStore->endPaint();
        top->begunStore = nullptr;
    }
}

QImage FaceImage(QSize pixels)
{
    QImage image(pixels, QImage::Format_RGB32);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    image.fill(QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
    return image;
}

bool SameView(const QImage& a, const QImage& b)
{
    return a.constBits() == b.constBits() && a.bytesPerLine() == b.bytesPerLine() && a.size() == b.size();
}

// The surface's part of the store's pixels as an image of our own format,
// or a null image when the store does not have the layout our image has:
// not yet the widget's size, another pixel ratio, a scale that is not a
// whole number, or no image at all.
QImage StoreView(TopLevel* top)
{
    QBackingStore* store = top->begunStore;
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return QImage();
    const QImage* pixels = static_cast<const QImage*>(device);
    const int scale = qRound(top->dpr);
    if (scale < 1 || top->dpr != scale || pixels->depth() != 32)
        return QImage();
    const QSize whole = top->widget->size();
    const QRect area = top->surface->geometry();
    if (store->size() != whole || pixels->size() != whole * scale || !QRect(QPoint(), whole).contains(area))
        return QImage();
    // Read through constBits: the store's image must not detach from the
    // memory the window system shows.
    uchar* bits = const_cast<uchar*>(pixels->constBits()) + qsizetype(area.y()) * scale * pixels->bytesPerLine() +
                  qsizetype(area.x()) * scale * 4;
    QImage view(bits, area.width() * scale, area.height() * scale, pixels->bytesPerLine(), QImage::Format_RGB32);
    view.setDevicePixelRatio(top->dpr);
    return view;
}

// Makes the image the one to paint into now. Begins the store, so the view
// stays valid until EndPainter.
void SettleImage(WindowRecord* rec)
{
    TopLevel* top = rec->top;
    if (!top->begunStore && top->widget) {
        QBackingStore* store = top->widget->backingStore();
        if (store && store->size() == top->widget->size()) {
            store->beginPaint(QRegion(top->surface->geometry()));
            top->begunStore = store;
        }
    }
    QImage view = StoreView(top);
    if (top->inStore) {
        if (!view.isNull() && SameView(view, top->image))
            return;
        if (top->painter.isActive())
            top->painter.end();
        top->painting = false;
        top->inStore = false;
        top->image = FaceImage(top->image.size());
        top->image.setDevicePixelRatio(top->dpr);
        // What the windows painted went with the old store: they paint again.
        InvalidateShownTree(rec);
    }
    if (view.isNull() || top->image.isNull() || view.size() != top->image.size())
        return;
    if (top->painter.isActive())
        top->painter.end();
    top->painting = false;
    // The view must have no other holder: a shared image would detach
    // from the store's memory at the first write.
    QImage own = std::move(top->image);
    top->image = std::move(view);
    for (int y = 0; y < own.height(); ++y)
        std::copy_n(own.constScanLine(y), qsizetype(own.width()) * 4, top->image.scanLine(y));
    top->inStore = true;
}

void Surface::paintEvent(QPaintEvent* e)
{
    WindowRecord* rec = Record(m_hwnd);
    if (!rec || !rec->top)
        return;
    TopLevel* top = rec->top;
    EndPainter(top);
    long area = 0;
    if (top->inStore) {
        // The toolkit has begun the store for this paint.
        QBackingStore* store = top->widget->backingStore();
        top->begunStore = store;
        const bool kept = SameView(StoreView(top), top->image);
        top->begunStore = nullptr;
        if (!kept)
            SettleImage(rec);
        for (const QRect& r : e->region())
            area += long(r.width()) * r.height();
    } else {
        QPainter p(this);
        for (const QRect& r : e->region()) {
            p.drawImage(r, top->image, QRectF(r.topLeft() * top->dpr, r.size() * top->dpr));
            area += long(r.width()) * r.height();
        }
    }
    top->lastFlushArea = area;
    ++top->flushes;
    top->flushPending = false;
}

// The toolkit passes on no move to the point of its last pointer event, so
// a pointer that leaves the window and comes back to that very point, or
// that a closing window (another program's, or a box of ours) uncovers,
// would bring no move and the cell under it would not be hovered again. On
// Windows coming in is a move: the window is given one, and should the
// toolkit send its own for the same entry after all, that one is let go.
// A window still disabled by the box that uncovered it is given its move
// when the box gives it back. A menu's hold on the pointer, taken and let
// go, is no return of the pointer: it leaves the window under the menu as
// it was.
class PointerReturns : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!o->isWindowType() || !e->spontaneous())
            return false;
        auto* window = static_cast<QWindow*>(o);
        switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const QPoint at = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
            const bool given = e->type() == QEvent::MouseMove && m_entered == o && at == m_last;
            m_lastWindow = window;
            m_leftSince = false;
            m_menuCrossed = window->type() == Qt::Popup;
            m_entered = nullptr;
            m_owed = nullptr;
            m_last = at;
            return given;
        }
        case QEvent::Enter: {
            const QPoint at = static_cast<QEnterEvent*>(e)->globalPosition().toPoint();
            if (window->type() == Qt::Popup)
                m_menuCrossed = true;
            else if (m_lastWindow && at == m_last && !m_menuCrossed && (m_lastWindow != o || m_leftSince))
                Give(window);
            if (m_lastWindow == o)
                m_leftSince = false;
            return false;
        }
        case QEvent::Leave:
            if (window->type() == Qt::Popup)
                m_menuCrossed = true;
            else if (m_lastWindow == o)
                m_leftSince = true;
            if (m_owed == o)
                m_owed = nullptr;
            return false;
        default:
            return false;
        }
    }

    void GiveOwed(const QWindow* window)
    {
        if (m_owed && m_owed == window)
            Give(m_owed);
    }

private:
    // The window gets a move at the last point, now or, while it is
    // disabled, when it is enabled again.
    void Give(QWindow* window)
    {
        m_owed = nullptr;
        for (HWND h : TopLevelWindows()) {
            WindowRecord* rec = Record(h);
            TopLevel* top = rec ? rec->top : nullptr;
            if (!top || !top->widget || top->widget->windowHandle() != window)
                continue;
            const QPoint p = top->surface->mapFromGlobal(m_last);
            if (!top->surface->rect().contains(p))
                return;
            m_lastWindow = window;
            if (!rec->Enabled()) {
                m_owed = window;
                return;
            }
            m_entered = window;
            const UINT flags = MouseFlagsOf(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
            RunGuarded([=] { RouteMouse(h, WM_MOUSEMOVE, p.x(), p.y(), flags); });
            return;
        }
    }

    // The toolkit's last pointer event: where (global) and to which window;
    // whether the pointer has left that window since, and whether a menu has
    // seen it come or go since, or had that event.
    QPoint m_last;
    // Only compared, never followed: the window may have gone since (a box
    // that closed over the pointer is destroyed before, under a window
    // manager, the entry into the window it uncovered comes).
    const QObject* m_lastWindow = nullptr;  // null before the first
    bool m_leftSince = false;
    bool m_menuCrossed = false;
    QPointer<QWindow> m_entered;  // given a move at m_last on coming in
    QPointer<QWindow> m_owed;     // to be given one when enabled
};

QPointer<PointerReturns> g_pointerReturns;

void WatchPointerReturns()
{
    if (g_pointerReturns || !qApp)
        return;
    g_pointerReturns = new PointerReturns(qApp);
    qApp->installEventFilter(g_pointerReturns);
}

}  // namespace

int MenuBarHeight(const WindowRecord* top) { return top && top->top ? top->menuHeight : 0; }

void CreateTopLevel(WindowRecord* rec)
{
    auto* top = new TopLevel;
    rec->top = top;
    WindowRecord* owner = Record(rec->owner);
    QWidget* ownerWidget = owner ? TopWidget(owner) : nullptr;
    top->widget = new TopWindow(ownerWidget, rec->handle);
    top->surface = new Surface(top->widget, rec->handle);
    WatchPointerReturns();
    WatchReaddressedXEvents();
    top->widget->setFocusProxy(top->surface);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        top->dpr = screen->devicePixelRatio();
}

void DestroyTopLevel(WindowRecord* rec)
{
    TopLevel* top = rec->top;
    if (!top)
        return;
    EndPainter(top);
    if (top->widget) {
        top->widget->hide();
        // It may be the widget whose event is being handled right now;
        // EndWindows deletes what still waits before the toolkit ends.
        top->widget->deleteLater();
    }
    rec->top = nullptr;
    rec->menuHeight = 0;
    PlaceChanged();
    delete top;
}

namespace {

// The image the windows paint into, of the surface's size at its scale:
// what was painted is kept where the size changed.
void FitTopImage(TopLevel* top, int w, int ch, bool moved)
{
    const QSize pixels(qRound(w * top->dpr), qRound(ch * top->dpr));
    if (top->image.size() != pixels || (top->inStore && moved)) {
        EndPainter(top);
        // The store takes the new size only at the toolkit's next paint:
        // until then the windows paint into an image of our own.
        top->inStore = false;
        QImage image = FaceImage(pixels);
        if (!top->image.isNull()) {
            QPainter p(&image);
            p.drawImage(0, 0, top->image);
        }
        image.setDevicePixelRatio(top->dpr);
        top->image = image;
    }
}

}  // namespace

void SyncTopGeometry(WindowRecord* rec)
{
    // Its size or menu bar changed, or the surface: its children's places with it.
    PlaceChanged();
    TopLevel* top = rec->top;
    if (!top || !top->widget)
        return;
    const int w = std::max<int>(rec->rect.right - rec->rect.left, 1);
    const int h = std::max<int>(rec->rect.bottom - rec->rect.top, 1);
    const int mh = rec->menuHeight;
    const int ch = std::max(h - mh, 1);
    const bool moved = top->widget->size() != QSize(w, h) || top->surface->geometry() != QRect(0, mh, w, ch);
    top->widget->setFixedSize(w, h);
    top->widget->setGeometry(rec->rect.left, rec->rect.top, w, h);
    if (top->menuBar)
        top->menuBar->setGeometry(0, 0, w, mh);
    top->surface->setGeometry(0, mh, w, ch);
    FitTopImage(top, w, ch, moved);
}

void SetTopScale(WindowRecord* rec, double dpr)
{
    TopLevel* top = rec ? rec->top : nullptr;
    if (!top || top->dpr == dpr)
        return;
    EndPainter(top);
    top->dpr = dpr;
    // The old pixels are of the old scale: nothing of them is kept. The
    // window's geometry is left alone: the toolkit may be moving it to the
    // screen that brought the new scale.
    top->image = QImage();
    FitTopImage(top, std::max<int>(rec->rect.right - rec->rect.left, 1),
                std::max<int>(rec->rect.bottom - rec->rect.top - rec->menuHeight, 1), false);
    InvalidateShownTree(rec);
}

void ShowTopLevel(WindowRecord* rec, bool show)
{
    if (!rec->top || !rec->top->widget)
        return;
    if (show) {
        rec->top->widget->show();
        rec->top->surface->setFocus(Qt::OtherFocusReason);
    } else {
        rec->top->widget->hide();
    }
}

void SetTopTitle(WindowRecord* rec)
{
    if (!rec->top || !rec->top->widget)
        return;
    const std::string utf8 = DisplayTextToUtf8(rec->text.GetString(), rec->text.GetLength());
    rec->top->widget->setWindowTitle(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

// The layer drops the input of a disabled window itself; disabling the
// toolkit widget would disable the windows it owns as well (a modal
// dialog over it), so only its menu bar is disabled.
void SetTopEnabled(WindowRecord* rec, bool enabled)
{
    if (rec->top && rec->top->menuBar)
        rec->top->menuBar->setEnabled(enabled);
}

void SetTopModal(WindowRecord* rec, bool modal)
{
    if (rec->top && rec->top->widget)
        rec->top->widget->setWindowModality(modal ? Qt::WindowModal : Qt::NonModal);
}

void SetTopIcon(WindowRecord* rec)
{
    if (rec->top && rec->top->widget)
        rec->top->widget->setWindowIcon(IconOf(rec->icons[ICON_BIG] ? rec->icons[ICON_BIG] : rec->icons[ICON_SMALL]));
}

void SetTopMenuBar(WindowRecord* rec, QWidget* menuBar)
{
    if (!rec->top)
        return;
    rec->top->menuBar = menuBar;
    rec->menuHeight = menuBar ? menuBar->sizeHint().height() : 0;
    if (menuBar)
        menuBar->setEnabled(rec->Enabled());
    SyncTopGeometry(rec);
}

QPainter* TopPainter(WindowRecord* top)
{
    if (!top || !top->top)
        return nullptr;
    TopLevel* t = top->top;
    // Asked twice by every paint: the answer is kept until the painter ends.
    if (t->painting)
        return &t->painter;
    SettleImage(top);
    if (t->image.isNull())
        return nullptr;
    if (!t->painter.isActive() && !t->painter.begin(&t->image))
        return nullptr;
    t->painting = true;
    // The image changes only with the painter ended: its ratio holds while it is begun.
    t->imageDpr = t->image.devicePixelRatio();
    return &t->painter;
}

bool TopPaintTarget(WindowRecord* top, PaintTarget* target)
{
    QPainter* p = TopPainter(top);
    if (!p)
        return false;
    target->painter = p;
    target->image = &top->top->image;
    target->dpr = top->top->imageDpr;
    return true;
}

namespace {

// Posted once per turn in which a surface's image changed.
const QEvent::Type kFlushEvent = QEvent::Type(QEvent::User + 0x563);

struct FlushEvent : QEvent {
    explicit FlushEvent(HWND h) : QEvent(kFlushEvent), hwnd(h) {}
    HWND hwnd;
};

// Only what changed goes to the screen: a typed digit sends its cell, not
// the window. Painted at once, so a request made after this one posts anew.
void FlushDamage(HWND hwnd)
{
    WindowRecord* rec = Record(hwnd);
    if (!rec || !rec->top)
        return;
    TopLevel* top = rec->top;
    const RECT d = top->damage;
    const QRect damage = top->damaged ? QRect(d.left, d.top, d.right - d.left, d.bottom - d.top) & top->surface->rect()
                                      : QRect();
    top->damaged = false;
    if (damage.isEmpty() || !top->surface->isVisible()) {
        top->flushPending = false;
        return;
    }
    top->surface->repaint(damage);
}

class FlushRequests : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != kFlushEvent)
            return QObject::event(e);
        FlushDamage(static_cast<FlushEvent*>(e)->hwnd);
        return true;
    }
};

FlushRequests* TheFlushRequests()
{
    static auto* requests = new FlushRequests;
    return requests;
}

}  // namespace

void RequestFlush(WindowRecord* top)
{
    if (top && top->top)
        RequestFlush(top, RECT{0, 0, top->top->surface->width(), top->top->surface->height()});
}

namespace {

// The change goes into the damage of the flush to come.
inline void AddDamage(TopLevel* t, const RECT& changed)
{
    if (changed.right <= changed.left || changed.bottom <= changed.top)
        return;
    RECT& d = t->damage;
    if (!t->damaged) {
        d = changed;
        t->damaged = true;
        return;
    }
    d.left = std::min(d.left, changed.left);
    d.top = std::min(d.top, changed.top);
    d.right = std::max(d.right, changed.right);
    d.bottom = std::max(d.bottom, changed.bottom);
}

}  // namespace

void RequestFlush(WindowRecord* top, const RECT& changed)
{
    if (!top || !top->top)
        return;
    TopLevel* t = top->top;
    // A flush with damage is on its way, asked for while the window showed:
    // the change goes with it. Hidden since, the flush sends nothing.
    if (t->flushPending && t->damaged)
        return AddDamage(t, changed);
    if (!t->widget || !t->widget->isVisible())
        return;
    AddDamage(t, changed);
    if (t->flushPending)
        return;
    t->flushPending = true;
    QCoreApplication::postEvent(TheFlushRequests(), new FlushEvent(top->handle), Qt::LowEventPriority);
}

bool FlushPending(WindowRecord* top) { return top && top->top && top->top->flushPending; }

QImage* TopImage(WindowRecord* top)
{
    if (!top || !top->top)
        return nullptr;
    // Painting, it was settled when the painter began.
    if (!top->top->painting) {
        SettleImage(top);
        EndPainter(top->top);
    }
    return &top->top->image;
}

QWidget* TopWidget(WindowRecord* top) { return top && top->top ? top->top->widget.data() : nullptr; }

QWidget* SurfaceWidget(WindowRecord* top) { return top && top->top ? top->top->surface : nullptr; }

int TopFlushCount(WindowRecord* top) { return top && top->top ? top->top->flushes : 0; }

long TopLastFlushArea(WindowRecord* top) { return top && top->top ? top->top->lastFlushArea : 0; }

void ReactivateTopLevel(HWND hwnd)
{
    WindowRecord* top = RootOf(Record(hwnd));
    if (QWidget* w = TopWidget(top)) {
        w->activateWindow();
        if (QWidget* surface = SurfaceWidget(top))
            surface->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void GiveOwedPointerMove(HWND hwnd)
{
    if (!g_pointerReturns)
        return;
    // From the event loop, as on Windows: after the command that ran the
    // box has done its work, which may move the keyboard or the page.
    QMetaObject::invokeMethod(
        g_pointerReturns,
        [hwnd] {
            if (QWidget* w = TopWidget(RootOf(Record(hwnd))); w && g_pointerReturns)
                g_pointerReturns->GiveOwed(w->windowHandle());
        },
        Qt::QueuedConnection);
}

namespace {
CWnd* (*g_mainWindowLookup)() = nullptr;
}  // namespace

void SetMainWindowLookup(CWnd* (*lookup)()) { g_mainWindowLookup = lookup; }

CWnd* MainWindow() { return g_mainWindowLookup ? g_mainWindowLookup() : nullptr; }

QWidget* OwnerWidgetOf(HWND hwnd)
{
    if (QWidget* w = TopWidget(RootOf(Record(hwnd))))
        return w;
    CWnd* main = MainWindow();
    return main ? TopWidget(RootOf(Record(main->m_hWnd))) : nullptr;
}

}  // namespace platform_internal
