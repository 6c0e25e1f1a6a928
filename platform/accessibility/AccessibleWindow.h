// Layer-internal: the accessible object of one child window of the layer.
// It holds only the handle and reads everything from the window record
// when asked, so it never goes stale; it stops being valid when the
// window is gone. An edit window adds the text interface.
#pragma once

#include <QAccessibleInterface>

#include "platform/public/WinTypes.h"

namespace platform_internal {

struct WindowRecord;

class AccessibleWindow : public QAccessibleInterface, public QAccessibleTextInterface {
public:
    explicit AccessibleWindow(HWND hwnd);

    HWND Handle() const { return m_hwnd; }
    bool IsEdit() const;
    // The text last announced, for the old half of a text change.
    QString& AnnouncedText() { return m_announced; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    // Readers do not rename the layer's windows.
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // The text interface, for edits: offsets count the characters of the
    // text as it is drawn.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    WindowRecord* Rec() const;
    // The edit's text as drawn, and its positions both ways.
    QString DisplayText() const;
    int ToOffset(int bytePos) const;
    int ToBytePos(int offset) const;
    void Select(int startOffset, int endOffset);

    HWND m_hwnd;
    QString m_announced;
};

}  // namespace platform_internal
