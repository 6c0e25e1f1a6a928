// Writes the main window's backing image in a fixed set of states as PNG
// files into a folder, so two trees can be compared pixel for pixel
// (bench/pixel_states.sh). The caret is caught in its first, visible phase:
// every picture is taken right after the step that led to it.
#include <cstdio>
#include <string>

#include "GridBenchSupport.h"
#include "mainwnd/ByteGridLayout.h"
#include "platform/testing/PlatformTesting.h"
#include "res/ResourceIds.h"

namespace {

bool Save(CByteGridDlg& dlg, const std::string& dir, const char* name)
{
    platform_testing::ProcessEvents();
    const std::string path = dir + "/" + name + ".png";
    if (!platform_testing::SaveSurface(&dlg, path.c_str())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool SaveStates(const std::string& dir)
{
    BenchFile big(4u << 20, 4u << 20);
    BenchFile small(100, 100);
    CByteGridDlg dlg;
    if (!dlg.CreateModeless())
        return false;
    bool ok = Save(dlg, dir, "01-empty");
    ok = ok && OpenInDialog(dlg, big.Path()) && Save(dlg, dir, "02-open");
    const RECT hover = CharCellRect(dlg.m_gridOrigin, 3, 2);
    platform_testing::MouseMove(&dlg, (hover.left + hover.right) / 2, (hover.top + hover.bottom) / 2);
    ok = ok && Save(dlg, dir, "03-hover");
    platform_testing::Key(&dlg, VK_NEXT);
    ok = ok && Save(dlg, dir, "04-page-down");
    platform_testing::Type(&dlg, "4");
    ok = ok && Save(dlg, dir, "05-typed-digit");
    ok = ok && platform_testing::TriggerMenuItem(&dlg, ID_ENCODING_DOS) && Save(dlg, dir, "06-dos");
    platform_testing::TriggerMenuItem(&dlg, ID_ENCODING_WIN);
    dlg.CloseFile();
    ok = ok && OpenInDialog(dlg, small.Path()) && Save(dlg, dir, "07-disabled-cells");
    dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    ok = ok && Save(dlg, dir, "08-whole-window-repaint");
    dlg.CloseFile();
    ok = ok && Save(dlg, dir, "09-closed");
    dlg.DestroyWindow();
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    StartLayerForBench();
    const bool ok = SaveStates(argv[1]);
    // After the window and its dialog object are gone.
    platform_testing::EndApplication();
    return ok ? 0 : 1;
}
