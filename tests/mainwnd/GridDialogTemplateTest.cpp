// The dialog built from altered copies of its template: the grid follows
// the placeholder, and a window without a menu keeps its encoding.
#include <functional>
#include <vector>

#include "GridDialogFixture.h"
#include "platform/testing/PlatformTesting.h"
#include "platform/public/Resources.h"
#include "res/ResourceIds.h"
#include "res/VarnelResources.h"

namespace {

// The program's resources with the main template changed; the original
// table is back when it goes.
class AlteredMainTemplate {
public:
    using Edit = std::function<void(DialogTemplate&, std::vector<DialogControlTemplate>&)>;
    // Copies the dialog list, lets the callback change the main dialog and its controls, then
    // installs a table that takes menus, icons and version from the program's own. It must be
    // constructed before the dialog it is meant to affect.
    explicit AlteredMainTemplate(const Edit& edit)
    {
        const ResourceTable& base = VarnelResources();
        m_dialogs.assign(base.dialogs.begin(), base.dialogs.end());
        for (DialogTemplate& d : m_dialogs) {
            if (d.id != IDD_BYTEGRID_DIALOG)
                continue;
            m_controls.assign(d.controls.begin(), d.controls.end());
            edit(d, m_controls);
            // Assigned only after the callback has run, so controls it adds or removes count as
            // well as those it changes in place.
            d.controls = m_controls;
        }
        m_table = ResourceTable{m_dialogs, base.menus, base.icons, base.version};
        AfxSetResourceTable(&m_table);
    }
    // Runs even when an ASSERT leaves the test early, so later tests get the program's table back.
    // The tests declare this object before the dialog, which is therefore destroyed first.
    ~AlteredMainTemplate() { AfxSetResourceTable(&VarnelResources()); }

private:
    std::vector<DialogTemplate> m_dialogs;
    std::vector<DialogControlTemplate> m_controls;
    ResourceTable m_table{};
};

// Returns a reference into the vector, so callers edit the template in place; it is valid until
// the vector is resized.
DialogControlTemplate& GridFrame(std::vector<DialogControlTemplate>& controls)
{
    for (DialogControlTemplate& c : controls)
        if (c.id == IDC_GRID_FRAME)
            return c;
    throw std::logic_error("no grid frame in the template");
}

// Holds no dialog of its own, because each test has to alter the template before it creates one.
class GridDialogTemplateTest : public testing::Test {
protected:
    static void SetUpTestSuite() { StartLayerWithProgramResources(); }
};

void ExpectGridAt(CByteGridDlg& dlg, POINT o)
{
    auto expectAt = [&](const CWnd& w, int left, int top, int right, int bottom, const char* what) {
        const CRect r = ClientRectOf(dlg, w);
        EXPECT_EQ(r.left, o.x + left) << what;
        EXPECT_EQ(r.top, o.y + top) << what;
        EXPECT_EQ(r.right, o.x + right) << what;
        EXPECT_EQ(r.bottom, o.y + bottom) << what;
    };
    // Expected edges are relative to the grid origin. The last row and column are checked because
    // an error in the spacing adds up there: one pixel too much per row would move row 19 by 19
    // pixels.
    expectAt(dlg.m_percentLabel, 0, 0, 80, 16, "percent");
    expectAt(dlg.m_rowLabels[19], 0, 344, 80, 360, "row label 19");
    expectAt(dlg.m_colLabels[15], 430, 0, 451, 16, "column header 15");
    expectAt(dlg.m_hexEdits[15][19], 430, 344, 451, 360, "hex cell 15,19");
    expectAt(dlg.m_charLabels[15][19], 656, 344, 668, 360, "character cell 15,19");
    expectAt(dlg.m_encodingLabel, 461, 0, 561, 16, "encoding");
    CRect window;
    dlg.GetWindowRect(&window);
    // GetWindowRect gives screen coordinates, so the window's outer corner is converted before it
    // is compared: 10 pixels right of the last character cell and 11 below it.
    POINT corner{window.right, window.bottom};
    dlg.ScreenToClient(&corner);
    EXPECT_EQ(corner.x, o.x + 678);
    EXPECT_EQ(corner.y, o.y + 371);
}

TEST_F(GridDialogTemplateTest, MovingThePlaceholderMovesTheGridAndTheEdges)
{
    AlteredMainTemplate altered([](DialogTemplate&, std::vector<DialogControlTemplate>& controls) {
        GridFrame(controls).x = 20;
        GridFrame(controls).y = 30;
    });
    CByteGridDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    // Template positions are in dialog units, so the expected origin is read back from the
    // placeholder in pixels and not taken as 20,30.
    const CRect frame = ClientRectOf(dlg, *dlg.GetDlgItem(IDC_GRID_FRAME));
    EXPECT_EQ(dlg.m_gridOrigin.x, frame.left);
    EXPECT_EQ(dlg.m_gridOrigin.y, frame.top);
    // 9,10 is the origin with the placeholder unmoved, so these two lines prove that the altered
    // template was used.
    EXPECT_GT(frame.left, 9);
    EXPECT_GT(frame.top, 10);
    ExpectGridAt(dlg, dlg.m_gridOrigin);
    dlg.DestroyWindow();
}

TEST_F(GridDialogTemplateTest, ThePlaceholdersSizeChangesNothing)
{
    AlteredMainTemplate altered([](DialogTemplate&, std::vector<DialogControlTemplate>& controls) {
        GridFrame(controls).cx = 10;
        GridFrame(controls).cy = 400;
    });
    CByteGridDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    ExpectGridAt(dlg, POINT{9, 10});
    dlg.DestroyWindow();
}

TEST_F(GridDialogTemplateTest, WithoutAMenuTheEncodingStaysAsItWas)
{
    AlteredMainTemplate altered([](DialogTemplate& d, std::vector<DialogControlTemplate>&) {
        d.menuId = 0;
    });
    test_support::TempDir files;
    const std::string path = files.CreateFile("high.bin", Bytes{0x80, 0xC0});
    CByteGridDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    ASSERT_EQ(dlg.GetMenu(), nullptr);
    // OnInitDialog's own SetEncoding found no menu either.
    EXPECT_EQ(LabelText(dlg.m_encodingLabel), "");

    // Opens the file by hand, in order: the path, the file itself, the open flag, then the refresh
    // that fills the cells.
    dlg.m_path = path.c_str();
    CFileException error;
    ASSERT_TRUE(dlg.OpenForEditing(&error));
    dlg.m_isOpen = 1;
    dlg.RefreshView();
    EXPECT_EQ(dlg.SetEncoding(1), 1);
    EXPECT_EQ(dlg.m_encoding, 0);
    EXPECT_EQ(LabelText(dlg.m_encodingLabel), "");
    // The raw byte is still shown; in the DOS encoding it would have become 0xC0.
    EXPECT_EQ(LabelText(dlg.m_charLabels[0][0]), "\x80");
    dlg.CloseState();
    dlg.DestroyWindow();
}

}  // namespace
