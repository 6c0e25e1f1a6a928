// What the layer tells a listening reader: the focus moving, the text of
// the focused edit changing, windows coming and going, a top-level window
// enabled or disabled. Nothing is built while no reader listens; the
// other texts are read on demand.
#include <QAccessible>
#include <QWidget>

#include "platform/accessibility/Accessibility.h"
#include "platform/accessibility/AccessibleTopLevel.h"
#include "platform/accessibility/AccessibleWindow.h"

namespace platform_internal {

namespace {

void UpdateHooked()
{
    g_accessListener = QAccessible::isActive() || HasAccessibleObjects() ? &AccessibilityChanged : nullptr;
}

class ActivationWatch : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool) override { UpdateHooked(); }
};

// The toolkit asks for every object; the layer answers for the two widgets
// of its top-level windows.
QAccessibleInterface* LayerFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    for (HWND h : TopLevelWindows()) {
        WindowRecord* rec = Record(h);
        if (!rec)
            continue;
        if (widget == TopWidget(rec))
            return new AccessibleTopWindow(widget, h, rec->dialogClass);
        if (widget == SurfaceWidget(rec))
            return new AccessibleSurface(widget, h);
    }
    return nullptr;
}

void Announce(QAccessibleInterface* iface, QAccessible::Event type)
{
    if (!iface)
        return;
    QAccessibleEvent event(iface, type);
    SendAccessibleEvent(event);
}

void AnnounceDisabled(QAccessibleInterface* iface)
{
    if (!iface)
        return;
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent event(iface, changed);
    SendAccessibleEvent(event);
}

void AnnounceFocus(HWND hwnd)
{
    // The handler of WM_SETFOCUS may have moved the focus on already.
    if (FocusWindow() != hwnd)
        return;
    auto* window = dynamic_cast<AccessibleWindow*>(AccessibleOf(hwnd));
    if (!window)
        return;
    // Its text changes are told from what the reader hears now.
    window->AnnouncedText() = window->text(QAccessible::Value);
    Announce(window, QAccessible::Focus);
}

void AnnounceText(HWND hwnd)
{
    if (FocusWindow() != hwnd)
        return;
    auto* window = dynamic_cast<AccessibleWindow*>(AccessibleOf(hwnd));
    if (!window || !window->IsEdit())
        return;
    const QString now = window->text(QAccessible::Value);
    if (now == window->AnnouncedText())
        return;
    QAccessibleTextUpdateEvent event(window, 0, window->AnnouncedText(), now);
    window->AnnouncedText() = now;
    SendAccessibleEvent(event);
}

}  // namespace

void HearChanges() { g_accessListener = &AccessibilityChanged; }

void InstallAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&LayerFactory);
    static ActivationWatch watch;
    QAccessible::installActivationObserver(&watch);
    UpdateHooked();
}

void AccessibilityChanged(AccessChange change, HWND hwnd)
{
    if (change == AccessChange::Destroyed) {
        if (QAccessible::isActive())
            Announce(ExistingAccessibleOf(hwnd), QAccessible::ObjectDestroyed);
        ForgetAccessibleObject(hwnd);
        UpdateHooked();
        return;
    }
    if (!QAccessible::isActive())
        return;
    WindowRecord* rec = Record(hwnd);
    if (!rec)
        return;
    if (rec->IsTopLevel()) {
        // The toolkit tells of its widgets' showing and captions itself;
        // the enabled state is the layer's.
        if (change == AccessChange::EnabledChanged) {
            AnnounceDisabled(AccessibleOf(hwnd));
            AnnounceDisabled(AccessibleSurfaceOf(rec));
        }
        return;
    }
    switch (change) {
    case AccessChange::Created:
        if (IsShowing(rec))
            Announce(AccessibleOf(hwnd), QAccessible::ObjectCreated);
        break;
    case AccessChange::Shown:
        Announce(AccessibleOf(hwnd), QAccessible::ObjectShow);
        break;
    case AccessChange::Hidden:
        Announce(ExistingAccessibleOf(hwnd), QAccessible::ObjectHide);
        break;
    case AccessChange::Focused:
        AnnounceFocus(hwnd);
        break;
    case AccessChange::TextChanged:
        AnnounceText(hwnd);
        break;
    case AccessChange::EnabledChanged:
    case AccessChange::Destroyed:
        break;
    }
}

namespace {

struct AccessibilityRegistrar {
    AccessibilityRegistrar() { g_topLevelCreatedHook = &InstallAccessibility; }
};
const AccessibilityRegistrar s_accessibility;

}  // namespace

}  // namespace platform_internal
