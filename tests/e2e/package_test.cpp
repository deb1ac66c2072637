// package_test.cpp - what an installation carries besides the program and its data: a
// stripped program, the icon in the hicolor theme, a desktop entry and AppStream data that
// the freedesktop tools accept, a manual page that renders without warnings; and the Debian
// package that CPack makes, unpacked into a scratch root, where the program runs offline.
//
// The checks by outside tools (desktop-file-validate, appstreamcli, man, dpkg-deb, lintian)
// are skipped where the tool is not installed; scripts/setup.sh --test installs them.
#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

bool HaveTool(const std::string& name) {
    return RunProgram({"sh", "-c", "command -v \"$0\"", name}, {}, 30).ExitCode == 0;
}

bool HaveGeneratedData() {
    return std::filesystem::is_regular_file(std::string(VANTOREL_BUILD_DIR) +
                                            "/data/icons/vantorel-256.png");
}

// The names of an ELF64 file's sections ("" when it is not one).
std::vector<std::string> ElfSectionNames(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadTestFileBytes(path);
    std::vector<std::string> names;
    Elf64_Ehdr header;
    if (bytes.size() < sizeof header) return names;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return names;
    auto section = [&](std::size_t k, Elf64_Shdr& out) {
        const std::size_t at = header.e_shoff + k * sizeof out;
        if (at + sizeof out > bytes.size()) return false;
        std::memcpy(&out, bytes.data() + at, sizeof out);
        return true;
    };
    Elf64_Shdr strings;
    if (!section(header.e_shstrndx, strings)) return names;
    for (std::size_t k = 0; k < header.e_shnum; ++k) {
        Elf64_Shdr s;
        if (!section(k, s) || strings.sh_offset + s.sh_name >= bytes.size()) break;
        names.emplace_back(
            reinterpret_cast<const char*>(bytes.data() + strings.sh_offset + s.sh_name));
    }
    return names;
}

// Width and height of a PNG file from its header, and whether its pixels have alpha.
struct PngShape {
    std::uint32_t Width = 0, Height = 0;
    bool Rgba = false;
};

PngShape ReadPngShape(const std::string& path) {
    const std::vector<std::uint8_t> b = ReadTestFileBytes(path);
    PngShape shape;
    if (b.size() < 26 || std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) != 0) return shape;
    auto be32 = [&](std::size_t i) {
        return std::uint32_t(b[i]) << 24 | std::uint32_t(b[i + 1]) << 16 |
               std::uint32_t(b[i + 2]) << 8 | b[i + 3];
    };
    shape.Width = be32(16);
    shape.Height = be32(20);
    shape.Rgba = b[24] == 8 && b[25] == 6; // 8 bits per channel, colour type RGBA
    return shape;
}

// Installs the build into a scratch prefix once for all the checks of a suite.
class InstalledTree : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!HaveGeneratedData()) return;
        prefix = MakeTemporaryFolder("installed");
        installed =
            RunProgram({"cmake", "--install", VANTOREL_BUILD_DIR, "--prefix", prefix}, {}, 300);
    }
    static void TearDownTestSuite() {
        if (!prefix.empty()) RemoveFolder(prefix);
        prefix.clear();
    }
    void SetUp() override {
        if (!HaveGeneratedData())
            GTEST_SKIP() << "the build has no data folder yet (the data target makes it)";
        ASSERT_EQ(installed.ExitCode, 0) << installed.Output << installed.Errors;
    }
    static inline std::string prefix;
    static inline ProgramResult installed{-1, false, "", ""};
};

TEST_F(InstalledTree, TheProgramIsStrippedAndTellsItsVersion) {
    const std::vector<std::string> built = ElfSectionNames(VANTOREL_EXECUTABLE);
    const std::vector<std::string> names = ElfSectionNames(prefix + "/bin/vantorel");
    ASSERT_FALSE(names.empty()) << "not an ELF64 program";
    for (const std::string& name : names) {
        EXPECT_NE(name, ".symtab");
        EXPECT_NE(name.rfind(".debug", 0), 0u) << name;
    }
    // The build itself keeps its symbols (so the check above can fail).
    EXPECT_NE(std::find(built.begin(), built.end(), ".symtab"), built.end());
    const ProgramResult version = RunProgram({prefix + "/bin/vantorel", "--version"}, {}, 30);
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Output.rfind("vantorel " VANTOREL_VERSION, 0), 0u) << version.Output;
    // Built from a git checkout, it names the commit.
    const ProgramResult head =
        RunProgram({"git", "-C", VANTOREL_SOURCE_DIR, "rev-parse", "--short=12", "HEAD"}, {}, 30);
    if (head.ExitCode == 0 && head.Output.size() > 12) {
        EXPECT_NE(version.Output.find("(commit " + head.Output.substr(0, 12)), std::string::npos)
            << version.Output;
    }
}

TEST_F(InstalledTree, TheIconIsInTheHicolorThemeAtThreeSizes) {
    for (const std::uint32_t size : {48u, 128u, 256u}) {
        const std::string side = std::to_string(size);
        const std::string path =
            prefix + "/share/icons/hicolor/" + side + "x" + side + "/apps/vantorel.png";
        const PngShape shape = ReadPngShape(path);
        EXPECT_EQ(shape.Width, size) << path;
        EXPECT_EQ(shape.Height, size) << path;
        EXPECT_TRUE(shape.Rgba) << path;
        // The logo in red (left eye) and blue (right eye) on black; no green anywhere.
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgb;
        ASSERT_TRUE(ReadPngRgb(path, width, height, rgb)) << path;
        int red = 0, blue = 0, green = 0;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
            red += rgb[i] > 128 && rgb[i + 2] < 64;
            blue += rgb[i + 2] > 128 && rgb[i] < 64;
            green += rgb[i + 1] != 0;
        }
        EXPECT_GT(red, 0) << path;
        EXPECT_GT(blue, 0) << path;
        EXPECT_EQ(green, 0) << path;
        // The same file stays in the data folder, for the window.
        EXPECT_EQ(ReadTestFileBytes(path),
                  ReadTestFileBytes(prefix + "/share/vantorel/icons/vantorel-" + side + ".png"));
    }
}

TEST_F(InstalledTree, TheDesktopEntryNamesTheIconAndValidates) {
    const std::string entry = prefix + "/share/applications/vantorel.desktop";
    EXPECT_NE(ReadTestFile(entry).find("\nIcon=vantorel\n"), std::string::npos);
    if (!HaveTool("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is missing";
    const ProgramResult check = RunProgram({"desktop-file-validate", entry}, {}, 60);
    EXPECT_EQ(check.ExitCode, 0) << check.Output << check.Errors;
    EXPECT_EQ(check.Output + check.Errors, "") << "hints or warnings";
}

TEST_F(InstalledTree, TheAppStreamDataValidates) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(prefix + "/share/metainfo"))
        files.push_back(entry.path().string());
    ASSERT_EQ(files.size(), 1u);
    ASSERT_TRUE(files[0].ends_with(".metainfo.xml")) << files[0];
    const std::string text = ReadTestFile(files[0]);
    EXPECT_NE(text.find("<launchable type=\"desktop-id\">vantorel.desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(text.find("<caption>"), std::string::npos) << "a screenshot with its description";
    EXPECT_NE(text.find("version=\"" VANTOREL_VERSION "\""), std::string::npos);
    if (!HaveTool("appstreamcli")) GTEST_SKIP() << "appstreamcli is missing";
    const ProgramResult check =
        RunProgram({"appstreamcli", "validate", "--no-net", files[0]}, {}, 120);
    EXPECT_EQ(check.ExitCode, 0) << check.Output << check.Errors;
}

TEST_F(InstalledTree, TheManualPageRendersWithoutWarnings) {
    const std::string page = prefix + "/share/man/man6/vantorel.6.gz";
    ASSERT_TRUE(std::filesystem::is_regular_file(page));
    if (!HaveTool("man")) GTEST_SKIP() << "man is missing";
    // --warnings=w: every warning of groff (groff -ww).
    const ProgramResult shown = RunProgram({"man", "--warnings=w", "-l", page},
                                           {"MANPAGER=cat", "MANWIDTH=80", "LC_ALL=C.UTF-8"}, 60);
    EXPECT_EQ(shown.ExitCode, 0) << shown.Errors;
    EXPECT_EQ(shown.Errors, "") << "warnings";
    for (const char* part :
         {"SYNOPSIS", "OPTIONS", "KEYS", "FILES", "ENVIRONMENT", "EXIT STATUS", "SDL_VIDEODRIVER",
          "SDL_AUDIODRIVER", "--shots", "--record", "Escape", "3D SCREENS", "red-cyan-dubois",
          "green-magenta", "amber-blue", "vantorel --stereo rows", "checker", "columns"})
        EXPECT_NE(shown.Output.find(part), std::string::npos) << part;
}

// The Debian package: made by CPack into a scratch folder, checked field by field, unpacked
// into a scratch root, run there offline, and checked by lintian.
TEST(DebianPackage, MadeByCPackUnpackedAndRunOffline) {
    if (!HaveGeneratedData())
        GTEST_SKIP() << "the build has no data folder yet (the data target makes it)";
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "file"})
        if (!HaveTool(tool)) GTEST_SKIP() << tool << " is missing (Debian's dpkg-dev and file)";
    const std::string folder = MakeTemporaryFolder("debian-package");
    const ProgramResult made =
        RunProgram({"cpack", "-G", "DEB", "--config",
                    std::string(VANTOREL_BUILD_DIR) + "/CPackConfig.cmake", "-B", folder},
                   {}, 600);
    ASSERT_EQ(made.ExitCode, 0) << made.Output << made.Errors;
    std::string deb;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".deb") deb = entry.path().string();
    ASSERT_FALSE(deb.empty()) << made.Output;

    auto field = [&](const char* name) {
        ProgramResult r = RunProgram({"dpkg-deb", "--field", deb, name}, {}, 60);
        while (!r.Output.empty() && r.Output.back() == '\n')
            r.Output.pop_back();
        return r.Output;
    };
    EXPECT_EQ(field("Package"), "vantorel");
    EXPECT_EQ(field("Version"), VANTOREL_VERSION);
    EXPECT_EQ(field("Section"), "games");
    EXPECT_NE(field("Maintainer").find('@'), std::string::npos);
    const std::string depends = field("Depends"); // from dpkg-shlibdeps
    for (const char* library : {"libsdl2-2.0-0", "libmpg123-0", "libpng16-16", "libc6"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;

    const std::string root = folder + "/root";
    const ProgramResult unpacked = RunProgram({"dpkg-deb", "-x", deb, root}, {}, 120);
    ASSERT_EQ(unpacked.ExitCode, 0) << unpacked.Errors;
    for (const char* file :
         {"/usr/games/vantorel", "/usr/share/vantorel/images/open.tga",
          "/usr/share/applications/vantorel.desktop", "/usr/share/man/man6/vantorel.6.gz",
          "/usr/share/icons/hicolor/48x48/apps/vantorel.png", "/usr/share/doc/vantorel/copyright",
          "/usr/share/doc/vantorel/changelog.gz"})
        EXPECT_TRUE(std::filesystem::is_regular_file(root + file)) << file;
    // From a folder without data: the program takes /usr/share/vantorel of its own root.
    const std::string shots = folder + "/shots";
    const ProgramResult run = RunProgram({"sh", "-c", "cd / && exec \"$0\" --shots \"$1\" --at 0",
                                          root + "/usr/games/vantorel", shots},
                                         {}, 300);
    EXPECT_EQ(run.ExitCode, 0) << run.Output << run.Errors;
    EXPECT_TRUE(std::filesystem::is_regular_file(shots + "/0.png"));

    if (HaveTool("lintian")) {
        const ProgramResult lint = RunProgram({"lintian", deb}, {}, 600);
        EXPECT_EQ(lint.Output.find("E: "), std::string::npos) << lint.Output << lint.Errors;
    }
    RemoveFolder(folder);
}

} // namespace
