// The toolkit's message box as the layer shows it: the answer of every key
// and click for each set of buttons, its owner while it runs, and texts
// too long for one line.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "TestResources.h"
#include "TestWindows.h"
#include "platform/public/CDialog.h"
#include "platform/public/CFileDialog.h"
#include "platform/public/CWinApp.h"
#include "platform/public/CEdit.h"
#include "platform/testing/PlatformTesting.h"

using namespace platform_testing;

namespace {

QMessageBox* ShownBox() { return qobject_cast<QMessageBox*>(platform_testing::ModalWindow()); }

void SendKey(QMessageBox* box, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* target = box->focusWidget() ? box->focusWidget() : box;
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(target, &release);
}

void ClickButton(QMessageBox* box, const char* text)
{
    for (QAbstractButton* b : box->buttons()) {
        if (b->text() != QString::fromUtf8(text))
            continue;
        const QPointF centre = QRectF(b->rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, b->mapToGlobal(centre), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(b, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, b->mapToGlobal(centre), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(b, &release);
        return;
    }
    ADD_FAILURE() << "no button " << text;
}

// What the user does to a box, one step per turn of its loop.
using Step = std::function<void(QMessageBox*)>;

// Runs the steps on the next box shown; a step finding no box fails.
void OnNextBox(std::vector<Step> steps, std::size_t at = 0)
{
    if (at >= steps.size())
        return;
    QTimer::singleShot(0, [steps, at] {
        QMessageBox* box = ShownBox();
        if (!box || !box->isVisible()) {
            ADD_FAILURE() << "no box at step " << at;
            return;
        }
        steps[at](box);
        OnNextBox(steps, at + 1);
    });
}

const Step kEscape = [](QMessageBox* b) { SendKey(b, Qt::Key_Escape); };
const Step kReturn = [](QMessageBox* b) { SendKey(b, Qt::Key_Return); };
const Step kCloseBox = [](QMessageBox* b) { b->close(); };
Step Click(const char* text)
{
    return [text](QMessageBox* b) { ClickButton(b, text); };
}

class MessageBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateTopLevel(m_owner, 10, 10, 300, 100));
        ASSERT_TRUE(m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 10, 110, 30}, &m_owner, 1));
        ProcessEvents();
    }
    void TearDown() override { ProcessEvents(); }
    RecordingWnd m_owner;
    CEdit m_edit;
};

// Steps that leave the box up are followed by a click, whose answer the
// row then expects.
TEST_F(MessageBoxTest, EveryKeyAndClickAnswersAsTheReferenceBoxDoes)
{
    struct Case {
        const char* name;
        UINT type;
        std::vector<Step> steps;
        int answer;
    } cases[] = {
        {"OK: Return", MB_OK, {kReturn}, IDOK},
        {"OK: Escape", MB_OK, {kEscape}, IDOK},
        {"OK: the close box", MB_OK, {kCloseBox}, IDOK},
        {"OK: click", MB_OK, {Click("ОК")}, IDOK},
        {"OK/Cancel: Return", MB_OKCANCEL, {kReturn}, IDOK},
        {"OK/Cancel: click OK", MB_OKCANCEL, {Click("ОК")}, IDOK},
        {"OK/Cancel: click Cancel", MB_OKCANCEL, {Click("Отмена")}, IDCANCEL},
        {"OK/Cancel: Escape", MB_OKCANCEL, {kEscape}, IDCANCEL},
        {"OK/Cancel: the close box", MB_OKCANCEL, {kCloseBox}, IDCANCEL},
        {"Yes/No: Return", MB_YESNO, {kReturn}, IDYES},
        {"Yes/No: click Yes", MB_YESNO, {Click("Да")}, IDYES},
        {"Yes/No: click No", MB_YESNO, {Click("Нет")}, IDNO},
        {"Yes/No: Tab to No, Return", MB_YESNO,
         {[](QMessageBox* b) { SendKey(b, Qt::Key_Tab); }, kReturn}, IDNO},
        {"Yes/No: Escape and the close box do nothing", MB_YESNO, {kEscape, kCloseBox, kEscape, Click("Нет")},
         IDNO},
        {"Yes/No: still up after Escape, Yes", MB_YESNO, {kEscape, Click("Да")}, IDYES},
    };
    for (const Case& c : cases) {
        OnNextBox(c.steps);
        EXPECT_EQ(m_owner.MessageBox("Текст", "Заголовок", c.type), c.answer) << c.name;
    }
}

// As on Windows, for every modal window of the layer: the
// owner takes no input and loses the focus (so the caret stops) while the
// window is up, and has it back in the same control afterwards.
TEST_F(MessageBoxTest, TheOwnerIsDisabledWhileAModalWindowIsUpAndGetsItsFocusBack)
{
    AfxSetResourceTable(&TestResources());
    struct Case {
        const char* name;
        std::function<void()> show;
    } cases[] = {
        {"message box", [this] { EXPECT_EQ(m_owner.MessageBox("Текст", "Заголовок", MB_OK), IDOK); }},
        {"Open dialog",
         [this] {
             CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, nullptr, &m_owner);
             EXPECT_EQ(open.DoModal(), IDCANCEL);
         }},
        {"modal dialog",
         [this] {
             CDialog about(IDD_TEST_ABOUT, &m_owner);
             EXPECT_EQ(about.DoModal(), IDCANCEL);
         }},
    };
    for (const Case& c : cases) {
        m_edit.SetWindowText("");
        m_edit.SetFocus();
        ASSERT_EQ(CWnd::GetFocus(), &m_edit);
        bool enabledDuring = true;
        CWnd* focusDuring = &m_edit;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            QWidget* modal = platform_testing::ModalWindow();
            shown = modal != nullptr;
            enabledDuring = m_owner.IsWindowEnabled() != FALSE;
            focusDuring = CWnd::GetFocus();
            // Input for the owner is dropped while the window is up.
            Key(&m_owner, 'A', "a");
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                ClickButton(box, "ОК");
            else if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else if (modal)
                modal->close();
        });
        c.show();
        EXPECT_TRUE(shown) << c.name;
        EXPECT_FALSE(enabledDuring) << c.name;
        EXPECT_EQ(focusDuring, nullptr) << c.name;
        EXPECT_TRUE(m_owner.IsWindowEnabled()) << c.name;
        EXPECT_EQ(CWnd::GetFocus(), &m_edit) << c.name;
        CString typed;
        m_edit.GetWindowText(typed);
        EXPECT_EQ(typed, "") << c.name;
    }
}

// The lines the box shows its text on, as laid out.
std::vector<QString> ShownLines(QTextEdit* view)
{
    std::vector<QString> lines;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i)
            lines.push_back(block.text().mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength()));
    }
    return lines;
}

TEST_F(MessageBoxTest, ALongTextIsWrappedWithinTheScreenAndCopiedAsItIs)
{
    // A path of 4,000 bytes in the close question: words (folder names with
    // blanks) and one word, its last folder, wider than any box.
    std::string path = "/tmp";
    while (path.size() < 3000)
        path += "/папка с данными " + std::to_string(path.size());
    path += "/" + std::string(1000 - 6, 'x') + ".bin";
    const std::string text = "Закрыть файл \"" + path + "\"";
    struct Seen {
        bool view = false;
        int boxWidth = 0, boxHeight = 0, viewWidth = 0;
        std::vector<QString> lines;
        QString copied, plain;
    } seen;
    OnNextBox({[&](QMessageBox* b) {
                   auto* view = b->findChild<QTextEdit*>();
                   seen.view = view && view->isVisible();
                   seen.boxWidth = b->frameGeometry().width();
                   seen.boxHeight = b->frameGeometry().height();
                   if (!view)
                       return;
                   seen.viewWidth = view->lineWrapColumnOrWidth();
                   seen.lines = ShownLines(view);
                   seen.plain = view->toPlainText();
                   // What the user copies: everything selected, Ctrl+C.
                   view->setFocus();
                   QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
                   QApplication::sendEvent(view, &all);
                   QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
                   QApplication::sendEvent(view, &copy);
                   seen.copied = QGuiApplication::clipboard()->text();
               },
               kReturn});
    EXPECT_EQ(m_owner.MessageBox(text.c_str(), "Предупреждение", MB_YESNO), IDYES);
    ASSERT_TRUE(seen.view) << "the long text is not in a wrapping view";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(seen.boxWidth, screen.width());
    EXPECT_LE(seen.boxHeight, screen.height());
    const QString real = QString::fromStdString(text);
    EXPECT_EQ(seen.plain, real);
    EXPECT_EQ(seen.copied, real) << "the copy is not the text itself";
    // Whole, on several lines, none wider than the view; a line ends at a
    // blank unless the word it breaks is wider than a line.
    ASSERT_GT(seen.lines.size(), 10u);
    QString joined;
    for (const QString& l : seen.lines)
        joined += l;
    EXPECT_EQ(joined, real);
    const QFontMetrics metrics(QApplication::font());
    int brokenInsideWords = 0;
    for (std::size_t i = 0; i + 1 < seen.lines.size(); ++i) {
        const QString& l = seen.lines[i];
        EXPECT_LE(metrics.horizontalAdvance(l.trimmed()), seen.viewWidth) << i;
        if (!l.endsWith(QLatin1Char(' '))) {
            ++brokenInsideWords;
            // Only inside the one word wider than a line.
            EXPECT_TRUE(seen.lines[i + 1].startsWith(QLatin1Char('x'))) << l.toStdString();
        }
    }
    EXPECT_GT(brokenInsideWords, 0) << "the long word was not broken";
}

TEST_F(MessageBoxTest, ATextThatFitsStaysTheToolkitsOwnLabel)
{
    bool view = true;
    OnNextBox({[&](QMessageBox* b) {
        view = b->findChild<QTextEdit*>() != nullptr;
        ClickButton(b, "ОК");
    }});
    EXPECT_EQ(m_owner.MessageBox("Ошибка открытия файла: короткий текст", "Ошибка", MB_OK), IDOK);
    EXPECT_FALSE(view);
}

}  // namespace
