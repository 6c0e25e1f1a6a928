// The program's boxes with real X input: the close question takes no
// Escape, the error box takes Escape as OK, and texts of several thousand
// bytes (a deep path) are shown whole, wrapped, in boxes inside the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramUnderX.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* ERROR_CAPTION = "Ошибка";
constexpr const char* QUESTION_CAPTION = "Предупреждение";

using Boxes = ProgramUnderX;

// A folder whose path, with a file name of a few bytes, is about 4,000
// bytes long: folder names of several words each, and a last one that is a
// single word longer than a line of any box.
std::string DeepFolder(const std::string& base)
{
    std::string path = base;
    for (int i = 0; path.size() < 3980 - 250 - 210; ++i) {
        std::string name = "каталог с данными номер " + std::to_string(i);
        while (name.size() < 200)
            name += " и ещё слова";
        path += "/" + name;
    }
    const std::string last(250, 'z');
    path += "/" + last;
    fs::create_directories(path);
    return path;
}

// Rows of the box that hold ink, counted in text-line steps.
int InkRows(const std::vector<std::uint32_t>& pixels, int width)
{
    int rows = 0;
    for (std::size_t y = 0; y * width < pixels.size(); ++y) {
        bool ink = false;
        for (int x = 0; x < width && !ink; ++x)
            ink = IsInk(pixels[y * width + x]);
        rows += ink;
    }
    return rows;
}


TEST_F(Boxes, TheQuestionTakesNoEscapeAndTheErrorBoxTakesEscapeAsOK)
{
    test_support::TempDir dir;
    const std::string file = dir.CreateFile("data.bin", std::string("0123456789abcdef"));
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint());
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(file));
    ASSERT_TRUE(WaitForWindow("Varnel:  " + file, true, &m_main));

    ASSERT_NO_FATAL_FAILURE(ChooseByKeys(MenuTitleCentres().at(0), "Down Return"));
    WindowGeometry question;
    ASSERT_TRUE(WaitForWindow(QUESTION_CAPTION, true, &question)) << "no question";
    // Escape, then Tab: once Tab has moved the focus to Нет (the box looks
    // different), Escape has been handled before it, and the box must
    // still be asking.
    ASSERT_TRUE(WaitForKeyboard(QUESTION_CAPTION)) << "the question did not take the keyboard";
    const std::vector<std::uint32_t> asking =
        CaptureAtRest(question.x, question.y, question.width, question.height);
    Xdotool("key Escape Tab");
    ASSERT_TRUE(WaitUntil([&] {
        return m_screen->Capture(question.x, question.y, question.width, question.height) != asking;
    })) << "Tab did not move the focus in the box";
    WindowGeometry ignored;
    EXPECT_TRUE(m_screen->FindWindow(QUESTION_CAPTION, &ignored)) << "Escape answered the Yes/No question";
    // Still asking, with Нет focused: Return keeps the file.
    Xdotool("key Return");
    ASSERT_TRUE(WaitForWindow(QUESTION_CAPTION, false));
    EXPECT_TRUE(m_screen->FindWindow("Varnel:  " + file, &m_main));
    EXPECT_TRUE(test_support::IsLocked(file));

    // Yes, then a name that does not exist: the error box, closed by Escape.
    ASSERT_NO_FATAL_FAILURE(ChooseByKeys(MenuTitleCentres().at(0), "Down Return"));
    ASSERT_TRUE(WaitForWindow(QUESTION_CAPTION, true));
    ASSERT_TRUE(WaitForKeyboard(QUESTION_CAPTION)) << "the question did not take the keyboard";
    Xdotool("key Return");
    ASSERT_NO_FATAL_FAILURE(EnterInOpenDialog(dir.PathOf("missing.bin")));
    ASSERT_TRUE(WaitForWindow(ERROR_CAPTION, true)) << "no error box";
    ASSERT_TRUE(WaitForKeyboard(ERROR_CAPTION)) << "the error box did not take the keyboard";
    Xdotool("key Escape");
    EXPECT_TRUE(WaitForWindow(ERROR_CAPTION, false)) << "Escape did not close the OK box";
    EXPECT_TRUE(m_program.Running());
}

TEST_F(Boxes, TextsOfThousandsOfBytesAreShownWholeInsideTheScreen)
{
    test_support::TempDir dir;
    const std::string folder = DeepFolder(dir.Path());
    const std::string file = folder + "/f.bin";
    std::ofstream(file, std::ios::binary) << "0123456789";
    ASSERT_GT(file.size(), 3900u);
    // Started in the deep folder, the Open dialog shows it: a short name
    // typed there is the long path.
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint({.workingDir = folder}));

    struct Case {
        const char* what;
        const char* name;
        const char* caption;
        const char* keys;  // what answers the box
    } cases[] = {
        {"the error box of a missing file", "missing.bin", ERROR_CAPTION, "Return"},
        {"the close question", "f.bin", QUESTION_CAPTION, "Tab Return"},
    };
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog("missing.bin"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.caption) == QUESTION_CAPTION) {
            ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(c.name));
            ASSERT_TRUE(WaitForWindow("Varnel:  " + file, true, &m_main)) << "the long path did not open";
            ASSERT_NO_FATAL_FAILURE(ChooseByKeys(MenuTitleCentres().at(0), "Down Return"));
        }
        WindowGeometry box;
        ASSERT_TRUE(WaitForWindow(c.caption, true, &box));
        EXPECT_GE(box.x, 0);
        EXPECT_GE(box.y, 0);
        EXPECT_LE(box.x + box.width, SCREEN_WIDTH) << "wider than the screen";
        EXPECT_LE(box.y + box.height, SCREEN_HEIGHT) << "taller than the screen";
        const std::vector<std::uint32_t> pixels = CaptureAtRest(box.x, box.y, box.width, box.height);
        // Thousands of bytes at well under 200 per line: many lines of text.
        EXPECT_GT(InkRows(pixels, box.width), 10 * 8) << "the text is not on many lines";
        Screenshot(std::string("varnel-long-") + (c.caption == std::string(ERROR_CAPTION) ? "error" : "question"));
        ASSERT_TRUE(WaitForKeyboard(c.caption)) << "the box did not take the keyboard";
        Xdotool(std::string("key ") + c.keys);
        EXPECT_TRUE(WaitForWindow(c.caption, false));
    }
    EXPECT_TRUE(m_screen->FindWindow("Varnel:  " + file, &m_main)) << "No did not keep the file open";
}

}  // namespace
