// The events a listening screen reader gets from the main window: on a
// desktop with the accessibility bus and the setting on, where the
// toolkit's bridge is active, with real input through the window's
// surface. The toolkit's update handler stands in for the bridge here and
// records what would go out.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GridDialogFixture.h"
#include "ReaderDesktop.h"
#include "mainwnd/ByteGridLayout.h"
#include "platform/testing/PlatformTesting.h"

namespace pt = platform_testing;

namespace {

constexpr POINT ORIGIN{9, 10};

ReaderDesktop* g_desktop = nullptr;
bool g_started = false;

struct Heard {
    QAccessible::Event type;
    QAccessibleInterface* iface;
    std::string removed, inserted;
};
std::vector<Heard> g_heard;

void Record(QAccessibleEvent* event)
{
    Heard h{event->type(), event->accessibleInterface(), {}, {}};
    if (event->type() == QAccessible::TextUpdated) {
        auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
        h.removed = update->textRemoved().toStdString();
        h.inserted = update->textInserted().toStdString();
    }
    g_heard.push_back(h);
}

class DesktopEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        g_desktop = new ReaderDesktop;
        g_started = g_desktop->Start();
        if (!g_started)
            return;
        setenv("DISPLAY", g_desktop->Display().c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", g_desktop->SessionBus().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        StartLayerWithProgramResources();
        // The bridge switches on once it has found the bus.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!QAccessible::isActive() && std::chrono::steady_clock::now() < deadline)
            pt::ProcessEvents();
        QAccessible::installUpdateHandler(&Record);
    }
    void TearDown() override
    {
        // The toolkit ends while its X server and bus are still there.
        pt::EndApplication();
        delete g_desktop;
        g_desktop = nullptr;
    }
};

const testing::Environment* const s_desktop = testing::AddGlobalTestEnvironment(new DesktopEnvironment);

class AccessibleEventsTest : public GridDialogTest {
protected:
    static void SetUpTestSuite() {}
    void SetUp() override
    {
        if (!g_started)
            GTEST_SKIP() << "no desktop for a screen reader: " << g_desktop->Missing();
        ASSERT_TRUE(QAccessible::isActive()) << "the toolkit's accessibility bridge did not switch on";
        GridDialogTest::SetUp();
        m_dlg.ClearSelection();
        OpenFile(m_files.CreateFile("page.bin", std::string(400, '?')));
        pt::ProcessEvents();
        g_heard.clear();
    }

    void HoverCharCell(int column, int row)
    {
        const RECT r = CharCellRect(ORIGIN, column, row);
        pt::MouseMove(&m_dlg, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        pt::ProcessEvents();
    }
    std::vector<Heard> HeardOf(QAccessible::Event type) const
    {
        std::vector<Heard> found;
        for (const Heard& h : g_heard)
            if (h.type == type)
                found.push_back(h);
        return found;
    }
};

TEST_F(AccessibleEventsTest, HoveringACharacterCellAnnouncesItsHexCellOnce)
{
    const unsigned long built = pt::AccessibleEventsBuilt();
    HoverCharCell(3, 2);
    QAccessibleInterface* cell = pt::AccessibleWindow(&m_dlg.m_hexEdits[3][2]);
    const std::vector<Heard> focus = HeardOf(QAccessible::Focus);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0].iface, cell);
    EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), "3F");
    EXPECT_EQ(cell->text(QAccessible::Description).toStdString(), "0x00000020 03");
    EXPECT_TRUE(cell->state().focused);
    EXPECT_EQ(pt::AccessibleEventsBuilt(), built + 1);

    // The mouse moving on inside the same cell moves no focus.
    g_heard.clear();
    const RECT r = CharCellRect(ORIGIN, 3, 2);
    pt::MouseMove(&m_dlg, r.left + 2, r.top + 3);
    pt::ProcessEvents();
    EXPECT_TRUE(HeardOf(QAccessible::Focus).empty());
}

TEST_F(AccessibleEventsTest, ATypedDigitSendsOneTextEvent)
{
    HoverCharCell(3, 2);
    g_heard.clear();
    pt::Type(&m_dlg, "4");
    pt::ProcessEvents();
    const std::vector<Heard> text = HeardOf(QAccessible::TextUpdated);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].iface, pt::AccessibleWindow(&m_dlg.m_hexEdits[3][2]));
    EXPECT_EQ(text[0].removed, "3F");
    EXPECT_EQ(text[0].inserted, "4");

    // The other cells of a refresh are read on demand: only the focused
    // one is told.
    g_heard.clear();
    Press(VK_NEXT);
    const std::vector<Heard> refresh = HeardOf(QAccessible::TextUpdated);
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_EQ(refresh[0].iface, pt::AccessibleWindow(&m_dlg.m_hexEdits[3][2]));
    EXPECT_EQ(refresh[0].removed, "4");
    EXPECT_EQ(refresh[0].inserted, "3F");
}

}  // namespace
