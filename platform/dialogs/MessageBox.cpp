#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include "platform/public/CWinApp.h"
#include "platform/public/CodePage.h"
#include "platform/dialogs/ModalBoxes.h"
#include "platform/testing/Seam.h"

namespace {

QString ToQt(LPCTSTR text)
{
    if (!text)
        return {};
    std::string utf8 = DisplayTextToUtf8(text, int(std::char_traits<char>::length(text)));
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

}  // namespace

QWidget* (*platform_internal::g_mainWindowWidget)() = nullptr;

int platform_internal::ShowMessageBox(QWidget* owner, LPCTSTR text, LPCTSTR caption, UINT type)
{
    if (const auto& standIn = platform_seam::MessageBoxStandIn())
        return standIn(CString(text), CString(caption), type);

    // On the heap: the owner's widget may go while the box runs, and takes
    // the box with it.
    QPointer<QMessageBox> guard = new QMessageBox(owner);
    QMessageBox& box = *guard;
    box.setWindowTitle(caption ? ToQt(caption) : QStringLiteral("Ошибка"));
    box.setText(ToQt(text));
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    // Buttons in Russian, matching the program's own texts.
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    switch (type & 0x0F) {
    case MB_YESNO:
        yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        break;
    case MB_OKCANCEL:
        ok = box.addButton(QStringLiteral("ОК"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(cancel);
        break;
    default:
        ok = box.addButton(QStringLiteral("ОК"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        break;
    }
    box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
    if (!guard)
        return cancel ? IDCANCEL : (no ? IDNO : IDOK);
    // Without a window manager nothing gives the owner the keyboard back.
    if (owner)
        owner->window()->activateWindow();
    QAbstractButton* clicked = box.clickedButton();
    int answer = cancel ? IDCANCEL : IDOK;
    if (yes && clicked == yes)
        answer = IDYES;
    else if (no)
        answer = IDNO;
    delete guard.data();
    return answer;
}

int AfxMessageBox(LPCTSTR text, UINT type)
{
    return platform_internal::ShowMessageBox(
        platform_internal::g_mainWindowWidget ? platform_internal::g_mainWindowWidget() : nullptr, text,
        "Varnel", type);
}
