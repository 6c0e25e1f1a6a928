// Menus: the layer's menu records, built from a menu template, shown as the
// top-level window's menu bar. States change through CMenu by command or
// position and are mirrored on the toolkit's actions.
#include "platform/public/CMenu.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QWindow>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/public/CodePage.h"
#include "platform/public/Resources.h"
#include "platform/window/Window.h"

namespace platform_internal {

namespace {

struct MenuItem {
    std::string text;
    UINT id = 0;
    UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
    HMENU popup = nullptr;
    QPointer<QAction> action;
};

struct MenuRecord {
    std::vector<MenuItem> items;
    CMenu* object = nullptr;
};

std::unordered_map<HMENU, MenuRecord*>& Menus()
{
    static auto* menus = new std::unordered_map<HMENU, MenuRecord*>;
    return *menus;
}

std::uintptr_t g_nextMenu = 0x30000;

MenuRecord* MenuOf(HMENU menu)
{
    auto it = Menus().find(menu);
    return it == Menus().end() ? nullptr : it->second;
}

HMENU Build(std::span<const MenuItemTemplate> items)
{
    auto* rec = new MenuRecord;
    for (const MenuItemTemplate& t : items) {
        MenuItem item;
        item.text = t.text ? t.text : "";
        item.id = t.id;
        item.flags = t.flags;
        if (t.flags & MF_POPUP)
            item.popup = Build(t.items);
        rec->items.push_back(std::move(item));
    }
    g_nextMenu += 4;
    HMENU h = reinterpret_cast<HMENU>(g_nextMenu);
    Menus()[h] = rec;
    return h;
}

// The menu bar of a top-level window, with the keyboard's menu mode made
// visible. The toolkit's own keyboard mode (entered by Alt alone, or by
// Escape in an open menu) keeps the current title without showing it; the
// bar draws that title highlighted, as Windows does, and F10
// enters and leaves the same mode.
class MenuBar : public QMenuBar {
public:
    using QMenuBar::QMenuBar;

    // The keyboard is in the bar, a title is current, and no menu is open.
    bool TitleHighlighted() const
    {
        QAction* current = activeAction();
        return hasFocus() && current && !(current->menu() && current->menu()->isVisible());
    }

    void Enter()
    {
        if (!isVisible() || !isEnabled() || TitleHighlighted())
            return;
        // The toolkit's own road into its keyboard mode: Alt let go alone.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        QCoreApplication::sendEvent(this, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &release);
        update();
    }

    void Watch(QMenu* menu)
    {
        QObject::connect(menu, &QMenu::aboutToShow, this, [this] { update(); });
        QObject::connect(menu, &QMenu::aboutToHide, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QMenuBar::paintEvent(e);
        if (!TitleHighlighted())
            return;
        QAction* current = activeAction();
        QStyleOptionMenuItem option;
        initStyleOption(&option, current);
        option.rect = actionGeometry(current);
        option.state |= QStyle::State_Selected | QStyle::State_Sunken;
        QPainter painter(this);
        style()->drawControl(QStyle::CE_MenuBarItem, &option, &painter, this);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // F10 again leaves menu mode, as Escape does.
        if (e->key() == Qt::Key_F10 && TitleHighlighted()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QMenuBar::keyPressEvent(&escape);
        } else {
            QMenuBar::keyPressEvent(e);
        }
        update();
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QMenuBar::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QMenuBar::focusOutEvent(e);
        update();
    }
};

std::unordered_map<HWND, QPointer<MenuBar>>& Bars()
{
    static auto* bars = new std::unordered_map<HWND, QPointer<MenuBar>>;
    return *bars;
}

QString Text(const std::string& s)
{
    const std::string utf8 = DisplayTextToUtf8(s.data(), int(s.size()));
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

void ApplyState(MenuItem& item)
{
    if (!item.action)
        return;
    item.action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
    // Unchecked items show no box at all, as on Windows.
    const bool checked = (item.flags & MF_CHECKED) != 0;
    item.action->setCheckable(checked);
    item.action->setChecked(checked);
}

// Input the X server sent to a menu that has since closed. While a menu is
// open the toolkit holds the keyboard and the pointer for it, so what was
// typed or moved right after the key or click that chose from it, before
// the toolkit let go, is addressed to the menu's window. The toolkit
// would destroy that window on closing and drop the input; the menu is
// hidden instead, and its window hands the input on to where it would
// have gone without the hold: keys to the top-level window (which gives
// them to its focus, or to a menu open again), the pointer to the window
// under it.
class ClosedMenuInput : public QObject {
public:
    ClosedMenuInput(QMenu* menu, HWND top) : QObject(menu), m_top(top) { menu->installEventFilter(this); }

protected:
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        if (auto* menu = qobject_cast<QMenu*>(receiver))
            return MenuEvent(menu, e);
        auto* window = static_cast<QWindow*>(receiver);
        if (window->isVisible())
            return false;
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return ForwardKey(static_cast<QKeyEvent*>(e));
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return ForwardPointer(window, static_cast<QMouseEvent*>(e));
        default:
            return false;
        }
    }

private:
    bool MenuEvent(QMenu* menu, QEvent* e)
    {
        if (e->type() == QEvent::Show) {
            if (QWindow* window = menu->windowHandle(); window && !m_watched.contains(window)) {
                m_watched.push_back(window);
                window->installEventFilter(this);
            }
        } else if (e->type() == QEvent::Close && menu->isVisible()) {
            // Only the close of an open menu: one of a hidden menu (the
            // toolkit closing every window) goes through.
            e->ignore();
            menu->hide();
            return true;
        }
        return false;
    }

    bool ForwardKey(QKeyEvent* k)
    {
        WindowRecord* rec = Record(m_top);
        QWidget* top = rec ? TopWidget(rec) : nullptr;
        QWindow* target = top ? top->windowHandle() : nullptr;
        if (!target)
            return false;
        QKeyEvent copy(k->type(), k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                       k->nativeModifiers(), k->text(), k->isAutoRepeat(), ushort(k->count()));
        copy.setTimestamp(k->timestamp());
        QCoreApplication::sendEvent(target, &copy);
        return true;
    }

    static bool ForwardPointer(QWindow* own, QMouseEvent* m)
    {
        const QPointF global = m->globalPosition();
        QWindow* under = QGuiApplication::topLevelAt(global.toPoint());
        if (under && under != own) {
            const QPointF local = under->mapFromGlobal(global);
            QMouseEvent copy(m->type(), local, local, global, m->button(), m->buttons(), m->modifiers());
            copy.setTimestamp(m->timestamp());
            QCoreApplication::sendEvent(under, &copy);
        }
        return true;
    }

    HWND m_top;
    QList<QPointer<QWindow>> m_watched;
};

void Fill(QWidget* menu, HMENU handle, HWND hwnd)
{
    MenuRecord* rec = MenuOf(handle);
    if (!rec)
        return;
    auto* bar = qobject_cast<QMenuBar*>(menu);
    auto* popup = qobject_cast<QMenu*>(menu);
    for (MenuItem& item : rec->items) {
        if (item.flags & MF_SEPARATOR) {
            if (popup)
                popup->addSeparator();
            continue;
        }
        if (item.popup) {
            QMenu* sub = bar ? bar->addMenu(Text(item.text)) : popup->addMenu(Text(item.text));
            new ClosedMenuInput(sub, hwnd);
            if (auto* own = dynamic_cast<MenuBar*>(bar))
                own->Watch(sub);
            item.action = sub->menuAction();
            Fill(sub, item.popup, hwnd);
            item.action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
            continue;
        }
        QAction* action = bar ? bar->addAction(Text(item.text)) : popup->addAction(Text(item.text));
        item.action = action;
        ApplyState(item);
        const UINT id = item.id;
        const HMENU owner = handle;
        QObject::connect(action, &QAction::triggered, [hwnd, id, owner] {
            // The toolkit toggled the check; the program owns it.
            if (MenuRecord* m = MenuOf(owner))
                for (MenuItem& i : m->items)
                    if (i.id == id)
                        ApplyState(i);
            RunGuarded([hwnd, id] {
                WindowRecord* rec = Record(hwnd);
                if (!rec || !rec->Enabled())
                    return;
                MSG msg{hwnd, WM_COMMAND, MAKELONG(WORD(id), 0), 0, 0, {0, 0}};
                DeliverMessage(msg);
            });
        });
    }
}

// The item for a command anywhere in the tree, or at a position here.
MenuItem* FindItem(HMENU menu, UINT idOrPosition, UINT flags)
{
    MenuRecord* rec = MenuOf(menu);
    if (!rec)
        return nullptr;
    if (flags & MF_BYPOSITION)
        return idOrPosition < rec->items.size() ? &rec->items[idOrPosition] : nullptr;
    for (MenuItem& item : rec->items) {
        if (item.popup) {
            if (MenuItem* found = FindItem(item.popup, idOrPosition, flags))
                return found;
        } else if (item.id == idOrPosition && !(item.flags & MF_SEPARATOR)) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

HMENU LoadMenuFromTemplate(UINT menuId)
{
    const MenuTemplate* t = AfxFindMenuTemplate(menuId);
    return t ? Build(t->items) : nullptr;
}

void AttachMenu(WindowRecord* rec, HMENU menu)
{
    QWidget* top = TopWidget(rec);
    if (!top || !MenuOf(menu))
        return;
    auto* bar = new MenuBar(top);
    bar->setNativeMenuBar(false);
    Fill(bar, menu, rec->handle);
    Bars()[rec->handle] = bar;
    SetTopMenuBar(rec, bar);
}

void EnterMenuMode(HWND top)
{
    auto it = Bars().find(top);
    if (it == Bars().end())
        return;
    if (!it->second) {
        Bars().erase(it);
        return;
    }
    if (WindowRecord* rec = Record(top); rec && rec->Enabled())
        it->second->Enter();
}

QAction* ActionOf(HMENU menu, UINT commandId)
{
    MenuItem* item = FindItem(menu, commandId, MF_BYCOMMAND);
    return item ? item->action.data() : nullptr;
}

void DestroyMenuTree(HMENU menu)
{
    MenuRecord* rec = MenuOf(menu);
    if (!rec)
        return;
    for (MenuItem& item : rec->items)
        if (item.popup)
            DestroyMenuTree(item.popup);
    Menus().erase(menu);
    delete rec->object;
    delete rec;
}

}  // namespace platform_internal

using namespace platform_internal;

CMenu* CMenu::FromHandle(HMENU menu)
{
    MenuRecord* rec = MenuOf(menu);
    if (!rec)
        return nullptr;
    if (!rec->object) {
        rec->object = new CMenu;
        rec->object->m_hMenu = menu;
    }
    return rec->object;
}

UINT CMenu::CheckMenuItem(UINT idOrPosition, UINT flags)
{
    MenuItem* item = FindItem(m_hMenu, idOrPosition, flags);
    if (!item || item->popup)
        return 0xFFFFFFFF;
    const UINT old = item->flags & MF_CHECKED;
    item->flags = (item->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    ApplyState(*item);
    return old;
}

UINT CMenu::EnableMenuItem(UINT idOrPosition, UINT flags)
{
    MenuItem* item = FindItem(m_hMenu, idOrPosition, flags);
    if (!item)
        return 0xFFFFFFFF;
    const UINT old = item->flags & (MF_GRAYED | MF_DISABLED);
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    if (item->popup) {
        if (item->action)
            item->action->setEnabled(!(item->flags & (MF_GRAYED | MF_DISABLED)));
    } else {
        ApplyState(*item);
    }
    return old;
}

UINT CMenu::GetMenuState(UINT idOrPosition, UINT flags) const
{
    MenuItem* item = FindItem(m_hMenu, idOrPosition, flags);
    if (!item)
        return 0xFFFFFFFF;
    const UINT state = item->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR);
    if (item->popup) {
        MenuRecord* sub = MenuOf(item->popup);
        return (UINT(sub ? sub->items.size() : 0) << 8) | MF_POPUP | state;
    }
    return state;
}

int CMenu::GetMenuString(UINT idOrPosition, CString& text, UINT flags) const
{
    MenuItem* item = FindItem(m_hMenu, idOrPosition, flags);
    text = item ? item->text.c_str() : "";
    return text.GetLength();
}

int CMenu::GetMenuItemCount() const
{
    MenuRecord* rec = MenuOf(m_hMenu);
    return rec ? int(rec->items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int position) const
{
    MenuItem* item = position < 0 ? nullptr : FindItem(m_hMenu, UINT(position), MF_BYPOSITION);
    if (!item || item->popup)
        return 0xFFFFFFFF;
    return (item->flags & MF_SEPARATOR) ? 0 : item->id;
}

CMenu* CMenu::GetSubMenu(int position) const
{
    MenuItem* item = position < 0 ? nullptr : FindItem(m_hMenu, UINT(position), MF_BYPOSITION);
    return item && item->popup ? FromHandle(item->popup) : nullptr;
}
