// The message box: the toolkit's box, answering as Windows'
// does for each set of buttons, with its owner disabled while it runs.
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QString>
#include <QTextEdit>

#include <cmath>

#include "platform/public/CWinApp.h"
#include "platform/public/CWnd.h"
#include "platform/public/CodePage.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/testing/Seam.h"
#include "platform/window/Window.h"

namespace {

QString ToQt(LPCTSTR text)
{
    if (!text)
        return {};
    std::string utf8 = DisplayTextToUtf8(text, int(std::char_traits<char>::length(text)));
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// A box without an answer for Escape (Yes and No) stays up through Escape
// and its close box, as there is nothing to answer for them.
class Box : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    bool m_escapes = true;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (!m_escapes && e->key() == Qt::Key_Escape) {
            e->accept();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (!m_escapes) {
            e->ignore();
            return;
        }
        QMessageBox::closeEvent(e);
    }
};

// The widest a box may be: the toolkit's own limit for its boxes, which
// keeps a box well inside the screen.
int BoxWidthLimit(const QWidget* owner)
{
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().width() : 1024;
    return available <= 1024 ? available : std::min(available - 480, 1000);
}

int BoxHeightLimit(const QWidget* owner)
{
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    return (screen ? screen->availableGeometry().height() : 768) * 3 / 4;
}

bool FitsOnItsLines(const QString& text, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (metrics.horizontalAdvance(line) > width)
            return false;
    return true;
}

// The toolkit's box breaks lines only at blanks and lets a longer word run
// out of the box: a text too wide for the box goes into a read-only view
// that breaks at word boundaries, and inside a word that alone is too wide.
// The breaks are only drawn, so what the user selects and copies is the
// text itself.
void WrapLongText(QMessageBox& box, const QString& text, const QWidget* owner)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!label || !grid)
        return;
    const QMargins margins = grid->contentsMargins();
    int chrome = margins.left() + margins.right() + 2 * std::max(grid->horizontalSpacing(), 0) + 24;
    if (box.icon() != QMessageBox::NoIcon)
        chrome += box.iconPixmap().width() / std::max<qreal>(box.iconPixmap().devicePixelRatio(), 1.0);
    const int width = std::max(BoxWidthLimit(owner) - chrome, 100);
    if (FitsOnItsLines(text, label->font(), width))
        return;
    auto* view = new QTextEdit(&box);
    view->setObjectName(QStringLiteral("varnel_box_text"));
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setFocusPolicy(Qt::ClickFocus);
    view->setFrameShape(QFrame::NoFrame);
    view->setFont(label->font());
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, box.palette().color(QPalette::Window));
    view->setPalette(palette);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setLineWrapMode(QTextEdit::FixedPixelWidth);
    view->setLineWrapColumnOrWidth(width);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->document()->setDocumentMargin(0);
    view->setPlainText(text);
    view->document()->setTextWidth(width);
    int height = int(std::ceil(view->document()->size().height()));
    int viewWidth = width;
    // Taller than the screen takes: the rest is a scroll away.
    if (height > BoxHeightLimit(owner)) {
        height = BoxHeightLimit(owner);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        viewWidth += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    } else {
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    view->setFixedSize(viewWidth, height);
    // The layout's item that held the label is handed back, ours to delete.
    delete grid->replaceWidget(label, view);
    label->hide();
}

}  // namespace

int platform_internal::ShowMessageBox(HWND ownerWindow, LPCTSTR text, LPCTSTR caption, UINT type)
{
    if (!ownerWindow) {
        CWnd* main = MainWindow();
        ownerWindow = main ? main->m_hWnd : nullptr;
    }
    const ModalOwner modal(ownerWindow);
    if (const auto& standIn = platform_seam::MessageBoxStandIn())
        return standIn(CString(text), CString(caption), type);

    QWidget* owner = OwnerWidgetOf(ownerWindow);
    // On the heap: the owner's widget may go while the box runs, and takes
    // the box with it.
    QPointer<Box> guard = new Box(owner);
    Box& box = *guard;
    box.setWindowTitle(caption ? ToQt(caption) : QStringLiteral("Ошибка"));
    const QString shown = ToQt(text);
    box.setText(shown);
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    // Buttons in Russian, matching the program's own texts. Escape and the
    // close box answer Cancel where there is one, OK where it is the only
    // button, and nothing where the answer must be Yes or No.
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    switch (type & 0x0F) {
    case MB_YESNO:
        yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.m_escapes = false;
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
    WrapLongText(box, shown, owner);
    box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
    // Ended without a button (its owner went): the answer of Escape.
    const int unanswered = cancel ? IDCANCEL : (no ? IDNO : IDOK);
    if (!guard)
        return unanswered;
    QAbstractButton* clicked = box.clickedButton();
    int answer = unanswered;
    if (clicked && clicked == yes)
        answer = IDYES;
    else if (clicked && clicked == no)
        answer = IDNO;
    else if (clicked && clicked == ok)
        answer = IDOK;
    else if (clicked && clicked == cancel)
        answer = IDCANCEL;
    delete guard.data();
    return answer;
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type)
{
    CWinApp* app = AfxGetApp();
    if (!caption)
        caption = app && !app->m_pszAppName.IsEmpty() ? app->m_pszAppName.GetString() : "Varnel";
    return platform_internal::ShowMessageBox(m_hWnd, text, caption, type);
}

int AfxMessageBox(LPCTSTR text, UINT type)
{
    return platform_internal::ShowMessageBox(nullptr, text, "Varnel", type);
}
