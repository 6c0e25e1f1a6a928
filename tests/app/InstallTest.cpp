// `cmake --install` of the build into a fresh prefix: the program, its
// desktop entry and its icons in the hicolor theme.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string and no error, so callers notice it by their
// own checks on the content or the size.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The caller must make sure that at + 3 is inside the string. Each char goes through uint8_t
// first, because a signed char of 0x80 or more would otherwise spread its sign over the higher
// bits. The bytes 00 00 00 30 give 48.
std::uint32_t BigEndian32(const std::string& bytes, std::size_t at)
{
    return (std::uint32_t(std::uint8_t(bytes[at])) << 24) |
           (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint8_t(bytes[at + 3]);
}

class InstallTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable string, and
        // afterwards it holds the real directory name.
        std::string pattern = (fs::temp_directory_path() / "varnel-install-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_prefix = pattern;
    }
    void TearDown() override { fs::remove_all(m_prefix); }
    fs::path m_prefix;
};

TEST_F(InstallTest, InstallsProgramDesktopEntryAndIcons)
{
    // The quotes keep paths with spaces whole in the shell. The log takes both output streams and
    // lies inside the prefix, so TearDown removes it too.
    const std::string command = std::string("'") + CMAKE_COMMAND + "' --install '" +
                                VARNEL_BUILD_DIR + "' --prefix '" + m_prefix.string() +
                                "' > '" + (m_prefix / "install.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadAll(m_prefix / "install.log");

    const fs::path program = m_prefix / "bin" / "varnel";
    struct stat info {};
    ASSERT_EQ(stat(program.c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IXUSR, 0u);

    const std::string entry = ReadAll(m_prefix / "share/applications/varnel.desktop");
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    // The newlines on both sides demand whole lines: "Name=Varnel 2" would not match.
    for (const char* line : {"\nType=Application\n", "\nName=Varnel\n", "\nExec=varnel\n",
                             "\nIcon=varnel\n", "\nCategories=Utility;Development;\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    // The comment is Russian: Cyrillic letters, in UTF-8.
    const std::size_t comment = entry.find("\nComment=");
    ASSERT_NE(comment, std::string::npos);
    // "\nComment=" is 9 characters long, and the search for the line's end starts one past the
    // match to skip the newline it begins with. With the match at 40 and the next newline at 60,
    // this takes 60 - 40 - 9 = 11 characters from 49 on.
    const std::string commentText = entry.substr(comment + 9, entry.find('\n', comment + 1) - comment - 9);
    // 0xD0 is the UTF-8 lead byte of U+0400 to U+043F, which covers the Russian capitals and the
    // small letters up to "п".
    EXPECT_NE(commentText.find("\xD0"), std::string::npos) << commentText;

    for (int size : {16, 24, 32, 48}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        const std::string png = ReadAll(m_prefix / "share/icons/hicolor" / dir / "apps/varnel.png");
        // The signature takes 8 bytes, the chunk length 4, the name IHDR 4, and width and height 4
        // each: 24 in all. The reads below rely on that.
        ASSERT_GE(png.size(), 24u) << dir;
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << dir;
        EXPECT_EQ(png.substr(12, 4), "IHDR") << dir;
        EXPECT_EQ(BigEndian32(png, 16), std::uint32_t(size)) << dir;
        EXPECT_EQ(BigEndian32(png, 20), std::uint32_t(size)) << dir;
    }
}

}  // namespace
