// The keyboard's menu mode on a window's menu bar: F10 or Alt alone
// highlights the first title, Down or Return opens it, the first Escape in
// an open menu leaves its title highlighted, the second leaves the mode,
// and the key after that goes to the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <vector>

#include "TestResources.h"
#include "TestWindows.h"
#include "platform/public/CDialog.h"
#include "platform/public/CEdit.h"
#include "platform/testing/PlatformTesting.h"

using namespace platform_testing;

namespace {

// A key where the toolkit sends the user's keys: to the open menu, else to
// the widget with the keyboard.
void Press(int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no widget has the keyboard";
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                               : QApplication::focusWidget(),
                            &release);
    ProcessEvents();
}

class MenuModeTest : public testing::Test {
protected:
    void SetUp() override
    {
        AfxSetResourceTable(&TestResources());
        ASSERT_TRUE(m_dlg.CreateModeless());
        ASSERT_TRUE(m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{200, 10, 260, 30}, &m_dlg, 77));
        m_edit.SetFocus();
        ProcessEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QStringLiteral("Varnel"))
                m_bar = w->findChild<QMenuBar*>();
        ASSERT_NE(m_bar, nullptr);
        for (int i = 0; i < int(m_bar->actions().size()); ++i)
            m_rest.push_back(TitleImage(i));
        ASSERT_EQ(m_rest.size(), 3u);
    }
    void TearDown() override
    {
        m_dlg.DestroyWindow();
        ProcessEvents();
    }
    QImage TitleImage(int index)
    {
        return m_bar->grab(m_bar->actionGeometry(m_bar->actions().at(index))).toImage();
    }
    bool Highlighted(int index)
    {
        return m_bar->activeAction() == m_bar->actions().at(index) && TitleImage(index) != m_rest[index];
    }
    bool AtRest()
    {
        for (int i = 0; i < int(m_rest.size()); ++i)
            if (TitleImage(i) != m_rest[i])
                return false;
        return true;
    }
    QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    CString Typed()
    {
        CString text;
        m_edit.GetWindowText(text);
        return text;
    }

    CDialog m_dlg{IDD_TEST_MAIN};
    CEdit m_edit;
    QMenuBar* m_bar = nullptr;
    std::vector<QImage> m_rest;  // each title's look at rest
};

TEST_F(MenuModeTest, MenuKeysHighlightOpenAndLeaveAsTheReferenceSystemDoes)
{
    struct Case {
        const char* name;
        std::function<void()> enter;
    } cases[] = {
        {"F10", [this] { Key(&m_dlg, VK_F10); }},
        {"Alt alone", [] { Press(Qt::Key_Alt, {}, Qt::AltModifier); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_edit.SetWindowText("");
        c.enter();
        ProcessEvents();
        EXPECT_TRUE(Highlighted(0)) << "the first title is not highlighted";
        EXPECT_EQ(OpenMenu(), nullptr);
        // The keys now go to the bar, not to the window.
        Press(Qt::Key_Right);
        EXPECT_TRUE(Highlighted(1));
        Press(Qt::Key_Left);
        EXPECT_TRUE(Highlighted(0));
        Press(Qt::Key_Down);
        ASSERT_NE(OpenMenu(), nullptr) << "Down did not open the menu";
        EXPECT_EQ(OpenMenu(), m_bar->actions().at(0)->menu());
        Press(Qt::Key_Escape);
        EXPECT_EQ(OpenMenu(), nullptr);
        EXPECT_TRUE(Highlighted(0)) << "the first Escape left menu mode";
        Press(Qt::Key_Return);
        ASSERT_NE(OpenMenu(), nullptr) << "Return did not open the menu";
        Press(Qt::Key_Escape);
        Press(Qt::Key_Escape);
        EXPECT_EQ(OpenMenu(), nullptr);
        EXPECT_TRUE(AtRest()) << "a title is still highlighted";
        Press(Qt::Key_A, QStringLiteral("a"));
        EXPECT_EQ(Typed(), "a") << "the key after menu mode did not reach the window";
        EXPECT_EQ(CWnd::GetFocus(), &m_edit);
    }
}

TEST_F(MenuModeTest, F10AgainLeavesAndAnItemChosenByKeysIsACommand)
{
    Key(&m_dlg, VK_F10);
    ProcessEvents();
    ASSERT_TRUE(Highlighted(0));
    Press(Qt::Key_F10);
    EXPECT_TRUE(AtRest());
    Press(Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(Typed(), "b");

    // Shift+F10 is not the menu key.
    Key(&m_dlg, VK_F10, "", MK_SHIFT);
    ProcessEvents();
    EXPECT_FALSE(Highlighted(0));

    // Помощь > О программе by keys: the item is chosen and menu mode ends.
    Key(&m_dlg, VK_F10);
    ProcessEvents();
    Press(Qt::Key_Left);
    EXPECT_TRUE(Highlighted(2)) << "Left from the first title wraps to the last";
    Press(Qt::Key_Down);
    ASSERT_NE(OpenMenu(), nullptr);
    QAction* about = OpenMenu()->actions().at(0);
    bool chosen = false;
    QObject::connect(about, &QAction::triggered, [&] { chosen = true; });
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(OpenMenu(), nullptr);
    EXPECT_TRUE(AtRest()) << "menu mode outlived the command";
}

// In menu mode a letter opens the title it marks, and in the open menu it
// chooses the item it marks.
TEST(MenuMnemonics, LettersPickTitlesAndItemsByTheirMnemonics)
{
    AfxSetResourceTable(&TestResources());
    struct Commands : CDialog {
        using CDialog::CDialog;
        std::vector<UINT> seen;
        BOOL OnCmdMsg(UINT id, UINT code) override
        {
            if (code == 0)
                seen.push_back(id);
            return CDialog::OnCmdMsg(id, code);
        }
    } dlg(IDD_TEST_MNEMONICS);
    ASSERT_TRUE(dlg.CreateModeless());
    ProcessEvents();
    Key(&dlg, VK_F10);
    ProcessEvents();
    Press(0x041C, QStringLiteral("м"));  // the key of М
    auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(open, nullptr) << "the letter did not open По&мощь";
    EXPECT_EQ(open->title(), QStringLiteral("По&мощь"));
    Press(0x041E, QStringLiteral("о"));  // the key of О
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(dlg.seen, std::vector<UINT>{ID_TEST_ABOUT});
    dlg.DestroyWindow();
    ProcessEvents();
}

}  // namespace
