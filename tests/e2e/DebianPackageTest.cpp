// The real Debian package, made by `cpack -G DEB` from this build into a
// throwaway folder: what it holds, what the validators say of it, the
// extracted program showing its window, and Depends that this machine can
// satisfy.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramUnderX.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFileStart(const fs::path& path, std::size_t size)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size, '\0');
    in.read(bytes.data(), std::streamsize(size));
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
}

std::string Quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

class DebianPackage : public ProgramUnderX {
protected:
    void SetUp() override
    {
        ProgramUnderX::SetUp();
        if (HasFatalFailure())
            return;
        for (const char* tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps", "file"})
            if (RunCommand(std::string("command -v ") + tool).status != 0)
                GTEST_SKIP() << tool << " is not installed (cmake, dpkg-dev, file)";
        const CommandResult made = RunCommand("cd " + Quoted(VARNEL_BUILD_DIR) + " && cpack -G DEB -B " +
                                              Quoted(m_dir / "cpack"));
        ASSERT_EQ(made.status, 0) << made.output;
        std::vector<fs::path> debs;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_dir / "cpack"))
            if (entry.path().extension() == ".deb")
                debs.push_back(entry.path());
        ASSERT_EQ(debs.size(), 1u) << made.output;
        m_deb = debs.front();
        m_root = m_dir / "root";
        const CommandResult extracted =
            RunCommand("dpkg-deb -x " + Quoted(m_deb) + " " + Quoted(m_root));
        ASSERT_EQ(extracted.status, 0) << extracted.output;
    }

    // A field of the package's control file, without its line end.
    std::string Field(const std::string& name)
    {
        CommandResult field = RunCommand("dpkg-deb -f " + Quoted(m_deb) + " " + name);
        EXPECT_EQ(field.status, 0) << field.output;
        if (!field.output.empty() && field.output.back() == '\n')
            field.output.pop_back();
        return field.output;
    }

    fs::path m_deb;
    fs::path m_root;
};

TEST_F(DebianPackage, HoldsTheProgramItsDesktopFilesAndWhatDebianWants)
{
    const fs::path program = m_root / "usr/bin/varnel";
    struct stat info{};
    ASSERT_EQ(stat(program.c_str(), &info), 0) << "no usr/bin/varnel";
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    const CommandResult sections = RunCommand("readelf -S -W " + Quoted(program));
    ASSERT_EQ(sections.status, 0) << sections.output;
    EXPECT_EQ(sections.output.find(".symtab"), std::string::npos) << "usr/bin/varnel is not stripped";
    EXPECT_EQ(sections.output.find(".debug_"), std::string::npos) << "usr/bin/varnel has debug data";

    for (const char* file :
         {"usr/share/applications/varnel.desktop", "usr/share/icons/hicolor/16x16/apps/varnel.png",
          "usr/share/icons/hicolor/24x24/apps/varnel.png", "usr/share/icons/hicolor/32x32/apps/varnel.png",
          "usr/share/icons/hicolor/48x48/apps/varnel.png", "usr/share/icons/hicolor/scalable/apps/varnel.svg",
          "usr/share/metainfo/invalid.varnel.Varnel.metainfo.xml", "usr/share/man/man1/varnel.1.gz",
          "usr/share/doc/varnel/copyright", "usr/share/doc/varnel/changelog.Debian.gz"})
        EXPECT_TRUE(fs::is_regular_file(m_root / file)) << file << " is missing";

    // Debian wants them gzipped with no file name and no time stamp in
    // the header: the flags byte without FNAME, a zero MTIME.
    for (const char* file : {"usr/share/man/man1/varnel.1.gz", "usr/share/doc/varnel/changelog.Debian.gz"}) {
        const std::string header = ReadFileStart(m_root / file, 8);
        ASSERT_EQ(header.size(), 8u) << file;
        EXPECT_EQ(header.substr(0, 3), std::string("\x1f\x8b\x08", 3)) << file << " is not gzip";
        EXPECT_EQ(header[3] & 0x08, 0) << file << " holds a file name";
        EXPECT_EQ(header.substr(4, 4), std::string(4, '\0')) << file << " holds a time stamp";
    }
    const CommandResult page = RunCommand("zcat " + Quoted(m_root / "usr/share/man/man1/varnel.1.gz"));
    EXPECT_NE(page.output.find(".TH VARNEL 1"), std::string::npos) << page.output;
    EXPECT_NE(page.output.find("varnel \\- hex viewer and in-place byte editor"), std::string::npos)
        << page.output;
    const CommandResult changelog =
        RunCommand("zcat " + Quoted(m_root / "usr/share/doc/varnel/changelog.Debian.gz"));
    const std::string version = Field("Version");
    EXPECT_EQ(version.rfind(VARNEL_VERSION "-", 0), 0u) << version;
    EXPECT_EQ(Field("Package"), "varnel");
    EXPECT_EQ(changelog.output.rfind("varnel (" + version + ") ", 0), 0u)
        << "the changelog's first entry is not this version:\n" << changelog.output;
    const std::string copyright = ReadFileStart(m_root / "usr/share/doc/varnel/copyright", 1 << 16);
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    EXPECT_NE(copyright.find("\nLicense: MIT\n"), std::string::npos);
}

TEST_F(DebianPackage, PassesTheDesktopAppStreamAndLintianChecks)
{
    if (RunCommand("command -v desktop-file-validate && command -v appstreamcli && command -v lintian")
            .status != 0)
        GTEST_SKIP() << "desktop-file-validate, appstreamcli or lintian is not installed "
                        "(desktop-file-utils, appstream, lintian)";
    const CommandResult desktop =
        RunCommand("desktop-file-validate " + Quoted(m_root / "usr/share/applications/varnel.desktop"));
    EXPECT_EQ(desktop.status, 0) << desktop.output;
    EXPECT_EQ(desktop.output.find("error"), std::string::npos) << desktop.output;
    const CommandResult appstream = RunCommand(
        "appstreamcli validate --no-net " + Quoted(m_root / "usr/share/metainfo/invalid.varnel.Varnel.metainfo.xml"));
    EXPECT_EQ(appstream.status, 0) << appstream.output;
    // The metadata with the desktop entry and icons it names, as installed.
    const CommandResult tree = RunCommand("appstreamcli validate-tree --no-net " + Quoted(m_root));
    EXPECT_EQ(tree.status, 0) << tree.output;
    // packaging/Packaging.cmake tells why the one warning left is there.
    const CommandResult lintian = RunCommand("lintian --fail-on error --display-info " + Quoted(m_deb));
    EXPECT_EQ(lintian.status, 0) << lintian.output;
    std::istringstream lines(lintian.output);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
        if (line.rfind("W: ", 0) == 0) {
            EXPECT_NE(line.find(" initial-upload-closes-no-bugs"), std::string::npos) << line;
        }
        EXPECT_EQ(line.find(" hardening-"), std::string::npos) << line;
    }
}

// Built with Debian's hardening flags: PIE, RELRO with BIND_NOW, the stack
// protector and the checked libc functions, as hardening-check reads them
// from the packaged binary. Its control-flow check reads the binary's IBT
// mark, which the linker gives only when every object has it, and the C
// runtime's start files of Debian 12 and 13 have none: our code's own
// marks, at the start of each function, are counted instead (a build
// without -fcf-protection has only the C library's three).
TEST_F(DebianPackage, TheProgramIsHardenedAsDebianBuildsIt)
{
    if (RunCommand("command -v hardening-check").status != 0)
        GTEST_SKIP() << "hardening-check is not installed (devscripts)";
    const fs::path program = m_root / "usr/bin/varnel";
    // Debian 13's tool also asks every machine for the branch protection of
    // AArch64 processors, which x86 has no such thing as.
    std::string options = "--nocfprotection";
    if (RunCommand("uname -m").output != "aarch64\n" &&
        RunCommand("hardening-check --help").output.find("nobranchprotection") != std::string::npos)
        options += " --nobranchprotection";
    const CommandResult check = RunCommand("hardening-check " + options + " " + Quoted(program));
    EXPECT_EQ(check.status, 0) << check.output;
    for (const char* line : {"Position Independent Executable: yes", "Stack protected: yes",
                             "Fortify Source functions: yes", "Read-only relocations: yes",
                             "Immediate binding: yes"})
        EXPECT_NE(check.output.find(line), std::string::npos) << line << " missing from\n" << check.output;
    const CommandResult marks = RunCommand("objdump -d " + Quoted(program) + " | grep -c endbr64");
    EXPECT_GT(std::atoi(marks.output.c_str()), 100) << "no control-flow protection: " << marks.output;
}

TEST_F(DebianPackage, TheExtractedProgramShowsItsWindow)
{
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForPaint({.program = (m_root / "usr/bin/varnel").string()}));
    EXPECT_EQ(m_main.width, CLIENT_WIDTH);
    EXPECT_GT(m_main.height, CLIENT_HEIGHT) << "no menu bar above the client area";
    EXPECT_TRUE(m_program.Running());
}

TEST_F(DebianPackage, DependsOnItsSharedLibrariesAndCanBeInstalledHere)
{
    const std::string depends = Field("Depends");
    // The toolkit's Russian texts too, or the Open dialog speaks English.
    for (const char* package :
         {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "qt6-translations-l10n"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " missing from " << depends;
    if (RunCommand("command -v apt-get").status != 0)
        GTEST_SKIP() << "apt-get is not here to try the Depends";
    const CommandResult simulated = RunCommand("apt-get install --simulate -q " + Quoted(m_deb));
    EXPECT_EQ(simulated.status, 0) << simulated.output;
    EXPECT_NE(simulated.output.find("Inst varnel"), std::string::npos) << simulated.output;
}

}  // namespace
