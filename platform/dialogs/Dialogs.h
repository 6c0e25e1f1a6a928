// The dialogs' header for the other folders of the layer and for its own
// parts: the message box, shown by every road that shows one, what every
// modal window of the toolkit does to its owner, and the dialog class.
#pragma once

#include <QPointer>

#include <vector>

#include "platform/public/WinTypes.h"

class QDialog;
class QWidget;
class QWindow;

namespace platform_internal {

// The windows of the layer's dialogs whose modal loops run, innermost last.
std::vector<HWND> ModalDialogWindows();
// Whether the window is one of those dialogs' whose end has been asked for:
// it is still shown until its loop returns, but takes no more input.
bool IsEndingDialogWindow(const QWindow* window);

// Shows a message box owned by the top-level window of owner (null: the
// application's main window, if any), or asks the test hook when one is
// set. Returns IDOK, IDCANCEL, IDYES or IDNO.
int ShowMessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type);

// While it lives, the owner's top-level window is disabled for the layer
// (so the focus and its caret leave it); when it goes, the owner is
// enabled again, gets the keyboard back, and the window that had the focus
// has it again.
// The owner activated meanwhile (clicked, or chosen in the window
// manager) hands the activation on to the modal window, so the next key
// goes there. focus: the window to give the focus back to, when it had it
// before the modal window was made.
// The modal window on top: the toolkit's, or a dialog ModalOwner::Run runs.
QWidget* InnermostModal();

class ModalOwner {
public:
    explicit ModalOwner(HWND owner);
    ModalOwner(HWND owner, HWND focus);
    ~ModalOwner();
    ModalOwner(const ModalOwner&) = delete;
    ModalOwner& operator=(const ModalOwner&) = delete;
    HWND Handle() const { return m_owner; }

    // Runs a toolkit dialog as Windows runs a modal one: shown, with a loop
    // of its own until it is done, the owner disabled by this object. Keys
    // typed into the owner go to the dialog, in their order, also those
    // typed before it had the keyboard; the toolkit's own modality would
    // drop those. Returns the dialog's result, Rejected when it is gone.
    int Run(QDialog& dialog);

private:
    HWND m_owner = nullptr;
    HWND m_focus = nullptr;
    bool m_disabled = false;
    QPointer<QObject> m_watch;  // gone with the owner's widget
    QPointer<QObject> m_keysAfter;  // keys typed as the dialog closes
};

// The dialog class (DialogClass.cpp), whose windows the dialogs made from
// templates are.
extern const char* const kDialogClass;

// ---- DialogTemplate.cpp
// Dialog units to pixels with the fixed base units 6 x 13.
int DialogUnitsToPixelsX(int du);
int DialogUnitsToPixelsY(int du);

}  // namespace platform_internal
