// The file commands of the real program with real X input: opens that
// fail end in the error box and leave no file open; an Open while a file
// is open asks first, and No keeps the file (and the keyboard in its
// cell), Yes frees it; Файл > Закрыть frees the file and keeps the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramUnderX.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFiles.h"

namespace {

constexpr const char* ERROR_CAPTION = "Ошибка";
constexpr const char* QUESTION_CAPTION = "Предупреждение";

using FileCommands = ProgramUnderX;

TEST_F(FileCommands, AFailedOpenShowsTheErrorBoxAndLeavesNoFileOpen)
{
    test_support::TempDir dir;
    const std::string readOnly = dir.CreateFile("readonly.bin", std::string("keep me"), 0444);
    const std::string missing = dir.PathOf("missing.bin");
    const std::string good = dir.CreateFile("good.bin", std::string("0123456789"));
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint());

    struct Case {
        const char* what;
        std::string path;
    };
    for (const Case& c : {Case{"read-only file", readOnly}, Case{"name that does not exist", missing}}) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(c.path));
        ASSERT_TRUE(WaitForWindow(ERROR_CAPTION, true)) << "no error box";
        EXPECT_TRUE(m_screen->FindWindow("Varnel", &m_main)) << "the caption names a file";
        ASSERT_TRUE(WaitForKeyboard(ERROR_CAPTION)) << "the error box did not take the keyboard";
        Xdotool("key Return");
        EXPECT_TRUE(WaitForWindow(ERROR_CAPTION, false)) << "Enter did not close the error box";
        EXPECT_TRUE(m_screen->FindWindow("Varnel", &m_main));
    }
    const std::string kept = "keep me";
    EXPECT_EQ(test_support::ReadFileBytes(readOnly), std::vector<std::uint8_t>(kept.begin(), kept.end()));
    EXPECT_FALSE(std::filesystem::exists(missing)) << "a failed open created the file";

    // The window is still usable: the next open succeeds.
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(good));
    EXPECT_TRUE(WaitForWindow("Varnel:  " + good, true, &m_main));
    EXPECT_TRUE(test_support::IsLocked(good));
}

// A folder typed into the Open dialog and Return shows that folder and
// empties the name field: the name typed next opens the file in it.
TEST_F(FileCommands, AFolderTypedIntoTheOpenDialogLeavesTheNameFieldEmpty)
{
    test_support::TempDir dir;
    const std::string folder = dir.CreateDirectory("inner");
    const std::string file = dir.CreateFile("inner/data.bin", std::string("0123456789"));
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint());
    // The folder's path and Return: the field is emptied (what it held
    // was the whole path), and the name typed next is a name in it.
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(folder));
    ASSERT_NO_FATAL_FAILURE(ExpectNameField(""));
    Screenshot("varnel-open-folder");
    ASSERT_NO_FATAL_FAILURE(EnterInOpenDialog("data.bin"));
    EXPECT_TRUE(WaitForWindow("Varnel:  " + file, true, &m_main)) << "the name was not typed into an empty field";
    EXPECT_TRUE(test_support::IsLocked(file));
}

TEST_F(FileCommands, OpenWhileAFileIsOpenAsksAndCloseFreesTheFile)
{
    test_support::TempDir dir;
    const std::string first = dir.CreateFile("first.bin", std::string("ABCDEFGHIJKLMNOP"));
    const std::string second = dir.CreateFile("second.bin", std::string("abcdefghijklmnop"));
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint());
    ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(first));
    ASSERT_TRUE(WaitForWindow("Varnel:  " + first, true, &m_main));

    // The first digit of a byte, then the question answered No (Tab to
    // Нет, Return): the file stays open and the keyboard goes back to the
    // same cell.
    ASSERT_NO_FATAL_FAILURE(HoverCell(5, 0));
    Xdotool("type 4");
    EXPECT_TRUE(WaitForByte(first, 5, 0x04));
    ASSERT_NO_FATAL_FAILURE(ChooseByKeys(MenuTitleCentres().at(0), "Down Return"));
    ASSERT_TRUE(WaitForWindow(QUESTION_CAPTION, true)) << "no question before the open";
    ASSERT_TRUE(WaitForKeyboard(QUESTION_CAPTION)) << "the question did not take the keyboard";
    Xdotool("key Tab Return");
    ASSERT_TRUE(WaitForWindow(QUESTION_CAPTION, false));
    Xdotool("type 1");
    EXPECT_TRUE(WaitForByte(first, 5, 0x41)) << "the keyboard did not come back to the cell";
    WindowGeometry ignored;
    EXPECT_FALSE(m_screen->FindWindow("Открыть", &ignored)) << "No still showed the Open dialog";
    EXPECT_TRUE(m_screen->FindWindow("Varnel:  " + first, &m_main));
    EXPECT_TRUE(test_support::IsLocked(first));

    // Yes (Enter, the default button): the file is closed before the Open
    // dialog shows, and the second file opens in its place.
    ASSERT_NO_FATAL_FAILURE(ChooseByKeys(MenuTitleCentres().at(0), "Down Return"));
    ASSERT_TRUE(WaitForWindow(QUESTION_CAPTION, true));
    ASSERT_TRUE(WaitForKeyboard(QUESTION_CAPTION)) << "the question did not take the keyboard";
    Xdotool("key Return");
    ASSERT_TRUE(WaitForWindow("Открыть", true)) << "no Open dialog after Yes";
    EXPECT_TRUE(m_screen->FindWindow("Varnel", &m_main)) << "the caption still names the file";
    EXPECT_FALSE(test_support::IsLocked(first));
    ASSERT_NO_FATAL_FAILURE(EnterInOpenDialog(second));
    ASSERT_TRUE(WaitForWindow("Varnel:  " + second, true, &m_main));
    EXPECT_TRUE(test_support::IsLocked(second));

    // Файл > Закрыть (the second enabled item): the file is free, the
    // caption plain, and the program goes on.
    ASSERT_NO_FATAL_FAILURE(ChooseByKeys(MenuTitleCentres().at(0), "Down Down Return"));
    EXPECT_TRUE(WaitForWindow("Varnel", true, &m_main)) << "Закрыть left the file in the caption";
    EXPECT_TRUE(WaitUntil([&] { return !test_support::IsLocked(second); }, 3000));
    EXPECT_TRUE(m_program.Running());
    Screenshot("varnel-closed");
    const std::string secondBytes = "abcdefghijklmnop";
    EXPECT_EQ(test_support::ReadFileBytes(second),
              std::vector<std::uint8_t>(secondBytes.begin(), secondBytes.end()));
}

}  // namespace
