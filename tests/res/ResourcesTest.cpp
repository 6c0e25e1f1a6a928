// The resource table holds exactly the resources the program is built on,
// with their numbers, texts and states. Expected values are written as the
// plain numbers, not through the constants the table itself uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "res/VarnelResources.h"

namespace {

// Searches in table order and returns the first match, or null for an unknown id, so callers must
// check the result. The test below requires the two ids to differ, which leaves no doubt about
// which dialog a match is.
const DialogTemplate* FindDialog(UINT id)
{
    for (const DialogTemplate& d : VarnelResources().dialogs)
        if (d.id == id)
            return &d;
    return nullptr;
}

TEST(ResourceTable, HoldsEachResourceOnceAndAllRussian)
{
    const ResourceTable& t = VarnelResources();
    // ASSERT rather than EXPECT: the next line indexes both elements, so a wrong count has to end
    // the test here.
    ASSERT_EQ(t.dialogs.size(), 2u);
    EXPECT_NE(t.dialogs[0].id, t.dialogs[1].id);
    ASSERT_EQ(t.menus.size(), 1u);
    EXPECT_EQ(t.menus[0].id, 129u);
    // 1049 is 0x0419, the Windows language id for Russian.
    EXPECT_EQ(t.menus[0].language, 1049);
    ASSERT_EQ(t.icons.size(), 1u);
    EXPECT_EQ(t.icons[0].id, 128u);
    EXPECT_EQ(t.icons[0].language, 1049);
    ASSERT_NE(t.version, nullptr);
    for (const DialogTemplate& d : t.dialogs)
        EXPECT_EQ(d.language, 1049) << "dialog " << d.id;
}

struct ControlRow {
    UINT id;
    const char* className;
    const char* text;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
};

struct DialogRow {
    const char* name;
    UINT id;
    const char* caption;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    UINT menuId;
    WORD pointSize;
    const char* faceName;
    // Compared with the table by position, so the order of the controls is tested too.
    std::vector<ControlRow> controls;
};

// The first row's menuId, 129, is the menu id expected in the test above; the two must change
// together.
const DialogRow kDialogRows[] = {
    {"IDD_BYTEGRID_DIALOG", 102, "Varnel", 0x90C800C8, 0x40000, 0, 0, 256, 114, 129, 8, "MS Shell Dlg",
     {{1002, "STATIC", "", 0x48820000, 0, 6, 6, 138, 102}}},
    {"IDD_ABOUT", 130, "О программе", 0x80C800C8, 0, 0, 0, 186, 73, 0, 8, "MS Shell Dlg",
     {{1005, "STATIC", "", 0x50020000, 0, 7, 7, 172, 65}}},
};

// googletest finds this by argument-dependent lookup, so it must stay in DialogRow's namespace.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const DialogRow& row, std::ostream* os) { *os << row.name; }

class DialogTemplates : public testing::TestWithParam<DialogRow> {};

TEST_P(DialogTemplates, MatchTheirDescription)
{
    const DialogRow& want = GetParam();
    const DialogTemplate* d = FindDialog(want.id);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->caption, want.caption);
    EXPECT_EQ(d->style, want.style);
    EXPECT_EQ(d->exStyle, want.exStyle);
    EXPECT_EQ(d->x, want.x);
    EXPECT_EQ(d->y, want.y);
    EXPECT_EQ(d->cx, want.cx);
    EXPECT_EQ(d->cy, want.cy);
    EXPECT_EQ(d->menuId, want.menuId);
    EXPECT_EQ(d->pointSize, want.pointSize);
    EXPECT_STREQ(d->faceName, want.faceName);
    // Ends the test on a count mismatch, because the loop reads d->controls[i] for every expected
    // index.
    ASSERT_EQ(d->controls.size(), want.controls.size());
    for (std::size_t i = 0; i < want.controls.size(); ++i) {
        const DialogControlTemplate& c = d->controls[i];
        const ControlRow& w = want.controls[i];
        SCOPED_TRACE("control " + std::to_string(w.id));
        EXPECT_EQ(c.id, w.id);
        EXPECT_STREQ(c.className, w.className);
        EXPECT_STREQ(c.text, w.text);
        EXPECT_EQ(c.style, w.style);
        EXPECT_EQ(c.exStyle, w.exStyle);
        EXPECT_EQ(c.x, w.x);
        EXPECT_EQ(c.y, w.y);
        EXPECT_EQ(c.cx, w.cx);
        EXPECT_EQ(c.cy, w.cy);
    }
}

// The row's name becomes part of the test's name, so it must be unique and hold nothing but
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogTemplates, testing::ValuesIn(kDialogRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The menu tree flattened depth-first: pop-ups are followed by their items.
struct MenuLine {
    int depth;
    std::string text;
    UINT id;
    UINT flags;
    bool operator==(const MenuLine&) const = default;
};

// googletest prints lines with this when the trees differ. {2, "Win", 32777, 0} comes out indented
// by four spaces, as "Win" id 32777 flags 0x0. Going back to std::dec matters: hex sticks to the
// stream, and the next line's id would print in hex.
std::ostream& operator<<(std::ostream& os, const MenuLine& l)
{
    return os << std::string(std::size_t(l.depth) * 2, ' ') << '"' << l.text << "\" id " << l.id
              << " flags 0x" << std::hex << l.flags << std::dec;
}

// Appends to out without clearing it. An item with no children passes on an empty span, which ends
// the recursion.
void Flatten(std::span<const MenuItemTemplate> items, int depth, std::vector<MenuLine>& out)
{
    for (const MenuItemTemplate& item : items) {
        out.push_back({depth, item.text, item.id, item.flags});
        Flatten(item.items, depth + 1, out);
    }
}

constexpr UINT POPUP = 0x10;
constexpr UINT GRAYED = 0x01;

TEST(MainMenu, HasTheRussianTreeWithItsStates)
{
    const std::vector<MenuLine> want = {
        {0, "Файл", 0, POPUP},
        {1, "Открыть", 57601, 0},
        {1, "Закрыть", 57602, GRAYED},
        {1, "Сохранить", 57603, GRAYED},
        {0, "Отображение", 0, POPUP},
        {1, "Кодировка символов", 0, POPUP},
        {2, "Win", 32777, 0},
        {2, "DOS", 32778, 0},
        {0, "Помощь", 0, POPUP},
        {1, "О программе", 32780, 0},
    };
    std::vector<MenuLine> got;
    Flatten(VarnelResources().menus[0].items, 0, got);
    EXPECT_EQ(got, want);
}

TEST(MainMenu, PopupsAloneHaveItemsAndNoTextHasAMnemonic)
{
    // A local class, since its static function can call itself by name, which a plain lambda
    // cannot.
    struct Check {
        static void Walk(std::span<const MenuItemTemplate> items)
        {
            for (const MenuItemTemplate& item : items) {
                SCOPED_TRACE(item.text);
                // Comparing the two conditions catches both errors: a pop-up with nothing in it,
                // and a plain item that has children.
                EXPECT_EQ((item.flags & POPUP) != 0, !item.items.empty());
                EXPECT_EQ(std::strchr(item.text, '&'), nullptr);
                // In a Windows menu text a tab sets off the shortcut shown at the right, so this
                // also rules out shortcut hints.
                EXPECT_EQ(std::strchr(item.text, '\t'), nullptr);
                Walk(item.items);
            }
        }
    };
    Check::Walk(VarnelResources().menus[0].items);
}

// PNG stores its numbers high byte first: 00 00 00 0D reads as 13. Each byte is widened before the
// shift, as a byte of 0x80 or more shifted by 24 would overflow a signed int. The caller makes
// sure that four bytes are there.
std::uint32_t BigEndian32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

class IconImages : public testing::TestWithParam<int> {
protected:
    const IconImage* Find() const
    {
        for (const IconImage& image : VarnelResources().icons[0].images)
            if (image.size == GetParam())
                return &image;
        return nullptr;
    }
};

TEST_P(IconImages, IsARgbaPngOfItsSize)
{
    const IconImage* image = Find();
    ASSERT_NE(image, nullptr);
    const unsigned char* p = image->png;
    const std::size_t n = image->pngLength;
    // 8 bytes of signature, 25 of IHDR (4 length, 4 type, 13 data, 4 checksum) and 12 for an empty
    // chunk such as IEND. Passing this keeps the fixed offsets below, up to p[28], inside the
    // data.
    ASSERT_GT(n, 8u + 25u + 12u);
    ASSERT_EQ(std::memcmp(p, "\x89PNG\r\n\x1a\n", 8), 0);
    ASSERT_EQ(BigEndian32(p + 8), 13u);
    ASSERT_EQ(std::memcmp(p + 12, "IHDR", 4), 0);
    EXPECT_EQ(BigEndian32(p + 16), std::uint32_t(GetParam()));  // width
    EXPECT_EQ(BigEndian32(p + 20), std::uint32_t(GetParam()));  // height
    EXPECT_EQ(p[24], 8);  // bits per channel
    EXPECT_EQ(p[25], 6);  // colour type: RGB with alpha, so 32 bits a pixel
    EXPECT_EQ(p[28], 0);  // not interlaced

    // Walking the chunks must land exactly on IEND at the end: a truncated
    // or padded embedding fails here.
    std::size_t at = 8;
    std::string last;
    // A chunk takes at least 12 bytes, so its length and type can be read while that many remain.
    while (at + 12 <= n) {
        const std::uint32_t length = BigEndian32(p + at);
        last.assign(reinterpret_cast<const char*>(p + at + 4), 4);
        // The length field counts the data alone; 12 adds the length, type and checksum fields.
        // IHDR moves the position from 8 to 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    EXPECT_EQ(at, n);
    EXPECT_EQ(last, "IEND");
}

TEST_P(IconImages, IsTheCommittedPictureByteForByte)
{
    const IconImage* image = Find();
    ASSERT_NE(image, nullptr);
    const std::string path = std::string(VARNEL_ICON_DIR) + "/varnel-" + std::to_string(GetParam()) + ".png";
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Must hold before the memcmp, which reads bytes.size() bytes from both buffers.
    ASSERT_EQ(bytes.size(), image->pngLength);
    EXPECT_EQ(std::memcmp(bytes.data(), image->png, bytes.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(MainIcon, IconImages, testing::Values(48, 32, 24, 16),
                         [](const auto& info) { return "Px" + std::to_string(info.param); });

TEST(MainIcon, HoldsExactlyTheFourSizes)
{
    std::vector<int> sizes;
    for (const IconImage& image : VarnelResources().icons[0].images)
        sizes.push_back(image.size);
    // The vectors compare in order, so the largest image has to come first in the table.
    EXPECT_EQ(sizes, (std::vector<int>{48, 32, 24, 16}));
}

TEST(VersionBlock, Is1001ForFileAndProduct)
{
    const VersionTemplate& v = *VarnelResources().version;
    // The numbers and the texts are separate fields of the table, so a version change has to reach
    // both, here and there.
    const WORD want[4] = {1, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v.fileVersion[i], want[i]) << i;
        EXPECT_EQ(v.productVersion[i], want[i]) << i;
    }
    EXPECT_STREQ(v.fileVersionText, "1.0.0.1");
    EXPECT_STREQ(v.productVersionText, "1.0.0.1");
    EXPECT_STREQ(v.fileDescription, "Varnel");
    EXPECT_STREQ(v.productName, "Varnel");
    EXPECT_EQ(v.fileType, 1u);  // an application
    EXPECT_EQ(v.fileFlags, 0u);
}

}  // namespace
