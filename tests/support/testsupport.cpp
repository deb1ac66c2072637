// testsupport.cpp - temporary folders, the minimal data folder, program runs, PNG reading.
#include "testsupport.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

// Builds synthetic data files in memory, writes them as a data folder, runs programs on them and
// reads back what they produced. The generators return byte vectors or text, which
// WriteMinimalDataFolder passes to WriteTestFile. StartProgram sends a child's output to files in
// a temporary folder; FinishProgram must follow it to reap the child, read those files and remove
// the folder. The folders made are recorded in the shared TemporaryFolders list, which an exit
// handler clears from disk. The generators use no clock or random source, so the same arguments
// give the same bytes and hashes can be compared between runs.
extern char** environ;

namespace {

// Overwrites two bytes in place, low byte first, so the vector must already reach at + 1. 1000
// (0x03E8) is stored as E8 03; bits above the sixteenth are dropped.
void PutLe16(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// The shift picks the bytes out by value, so the result is little-endian whatever the machine's
// own order. The vector must already hold at + 3.
void PutLe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Copies the float's bits through memcpy, since reading them through a cast pointer would break
// the aliasing rules. 1.0f becomes 0x3F800000, stored as 00 00 80 3F.
void PutFloat(std::vector<std::uint8_t>& bytes, std::size_t at, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutLe32(bytes, at, bits);
}

// A 32-bit TGA of a smooth colour pattern, stored bottom row first.
std::vector<std::uint8_t> PatternTga32(int width, int height, int seed) {
    std::vector<std::uint8_t> bytes = TgaHeader(width, height, 32);
    // The cast comes first so that the whole product is computed in size_t rather than int.
    bytes.reserve(bytes.size() + static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // TGA stores a pixel as blue, green, red, alpha, hence this push order. The seed
            // shifts the blue ramp, which wraps at 256, so images of equal size still differ.
            // Green and red scale to the image: in a height of 480, row 479 gives 479 * 255 / 480
            // = 254.
            bytes.push_back(static_cast<std::uint8_t>((x + seed * 37) & 0xFF)); // blue
            bytes.push_back(static_cast<std::uint8_t>(y * 255 / height));       // green
            bytes.push_back(static_cast<std::uint8_t>(x * 255 / width));        // red
            bytes.push_back(0xFF);                                              // alpha
        }
    return bytes;
}

// The cast keeps the low byte, so widths above 256 wrap. Neighbours in a row differ, because x and
// x + 1 differ in their lowest bit. The seed moves the whole pattern: texel (0, 0) is 290 - 256 =
// 34 for seed 10 and 63 for seed 11.
std::vector<std::uint8_t> PatternTga8(int width, int height, int seed) {
    std::vector<std::uint8_t> bytes = TgaHeader(width, height, 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bytes.push_back(static_cast<std::uint8_t>((x ^ y) + seed * 29));
    return bytes;
}

std::vector<std::uint8_t> PatternPpm(int seed) {
    const char header[] = "P6\n256 256\n255\n";
    // strlen leaves out the terminating zero; copied along, it would count as the first pixel's
    // red byte and shift all the colours by one. The header is 15 bytes, so the file has 15 + 256
    // * 256 * 3 = 196623.
    std::vector<std::uint8_t> bytes(header, header + std::strlen(header));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            bytes.push_back(static_cast<std::uint8_t>(x + seed));
            bytes.push_back(static_cast<std::uint8_t>(y));
            bytes.push_back(static_cast<std::uint8_t>(x ^ y));
        }
    return bytes;
}

// Steps by 7 modulo 256, so the sequence repeats after 256 bytes: seed 5 starts 5, 12, 19.
std::vector<std::uint8_t> PatternBytes(std::size_t count, int seed) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(seed)) & 0xFF);
    return bytes;
}

// PDO: 68-byte header, block and two object records at offset 128, then the vertex and face
// records. Faces take texture slots 19 and 20, the slots filled when the start-up reads them.
std::vector<std::uint8_t> MinimalPdo(int vertexCount, int faceCount) {
    const int headerOffset = 128;
    // The four offsets build on each other: the record starts at 268, the vertices at 392 and,
    // with 24 vertices, the faces at 392 + 864 = 1256. With 30 faces the file ends at 2336. The
    // buffer starts zeroed, so whatever is not set below, including everything before this
    // record's counts, reads as zero.
    const int record = headerOffset + 140;
    const int vertexOffset = record + 124;
    const int faceOffset = vertexOffset + 36 * vertexCount;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(faceOffset + 36 * faceCount), 0);
    PutLe32(bytes, record + 52, static_cast<std::uint32_t>(vertexCount));
    PutLe32(bytes, record + 56, static_cast<std::uint32_t>(faceCount));
    PutLe32(bytes, record + 100, static_cast<std::uint32_t>(vertexOffset));
    PutLe32(bytes, record + 104, static_cast<std::uint32_t>(faceOffset));
    for (int v = 0; v < vertexCount; ++v) {
        const std::size_t at = static_cast<std::size_t>(vertexOffset + 36 * v);
        // The cosine and sine run at different rates and z cycles through -2..2, which spreads the
        // vertices in space instead of placing them on one flat circle.
        const double a = v * 0.7;
        const float x = static_cast<float>(std::cos(a) * 5.0);
        const float y = static_cast<float>(std::sin(a * 1.3) * 5.0);
        const float z = static_cast<float>((v % 5) - 2);
        PutFloat(bytes, at + 0, x);
        PutFloat(bytes, at + 4, y);
        PutFloat(bytes, at + 8, z);
        PutFloat(bytes, at + 12, 0.0f);
        PutFloat(bytes, at + 16, 0.0f);
        PutFloat(bytes, at + 20, 1.0f);
        // Bytes 24 to 27 of the record are left zero. Both values here stay below 1: vertex 7
        // gives 7 / 8 = 0.875 and 1 / 3.
        PutFloat(bytes, at + 28, static_cast<float>((v % 8) / 8.0));
        PutFloat(bytes, at + 32, static_cast<float>((v % 3) / 3.0));
    }
    for (int f = 0; f < faceCount; ++f) {
        const std::size_t at = static_cast<std::size_t>(faceOffset + 36 * f);
        PutLe32(bytes, at, f % 2 == 0 ? 19u : 20u);
        PutFloat(bytes, at + 12, 1.0f);
        // The corners are three consecutive vertices, wrapped at the end of the list: with 24
        // vertices, face 23 uses 23, 0 and 1. The indices stay in range for any face count, but
        // three distinct corners need at least 3 vertices.
        PutLe32(bytes, at + 20, static_cast<std::uint32_t>(f % vertexCount));
        PutLe32(bytes, at + 24, static_cast<std::uint32_t>((f + 1) % vertexCount));
        PutLe32(bytes, at + 28, static_cast<std::uint32_t>((f + 2) % vertexCount));
    }
    return bytes;
}

// 3SB: the fixed table of 21025 bytes, every record in use (N = F = 1000).
std::vector<std::uint8_t> Minimal3sb() {
    // The size is the sum of the parts: a 2-byte count, 1001 vertex records of 12 bytes (up to
    // 12014), another 2-byte count, then 1001 face records of 9 bytes, 12016 + 9009 = 21025.
    std::vector<std::uint8_t> bytes(21025, 0);
    PutLe16(bytes, 0, 1000);
    // Runs to 1000 inclusive, because the table has one record more than the count stored before
    // it.
    for (int i = 0; i <= 1000; ++i) {
        const std::size_t at = 2 + 12 * static_cast<std::size_t>(i);
        PutFloat(bytes, at, static_cast<float>(std::cos(i * 0.3) * 20.0));
        PutFloat(bytes, at + 4, static_cast<float>((i % 4) * 2));
        PutFloat(bytes, at + 8, static_cast<float>(std::sin(i * 0.3) * 20.0));
    }
    PutLe16(bytes, 12014, 1000);
    for (int j = 0; j <= 1000; ++j) {
        const std::size_t at = 12016 + 9 * static_cast<std::size_t>(j);
        // Four 16-bit indices, wrapped at 1001 so that the last records still point into the
        // table: record 999 gets 999, 1000, 0 and 1. The ninth byte of the record, set after this
        // loop, cycles through 0..6.
        for (int k = 0; k < 4; ++k)
            PutLe16(bytes, at + 2 * k, (j + k) % 1001);
        bytes[at + 8] = static_cast<std::uint8_t>(j % 7);
    }
    return bytes;
}

// An ASE file of one object as the exporter writes it (TAB indentation, CR LF line ends,
// the counts at their fixed columns, face and vertex normals).
std::string MinimalAse(int vertexCount, int faceCount) {
    std::ostringstream s;
    char line[256];
    s << "*3DSMAX_ASCIIEXPORT\t200\r\n";
    s << "*GEOMOBJECT {\r\n";
    s << "\t*NODE_NAME \"fixture\"\r\n";
    s << "\t*MESH {\r\n";
    s << "\t\t*TIMEVALUE 0\r\n";
    s << "\t\t*MESH_NUMVERTEX " << vertexCount << "\r\n";
    s << "\t\t*MESH_NUMFACES " << faceCount << "\r\n";
    s << "\t\t*MESH_VERTEX_LIST {\r\n";
    for (int v = 0; v < vertexCount; ++v) {
        const double a = v * 0.37;
        // The %4d pads the index to four characters, which keeps the following columns fixed for
        // indices up to 9999.
        std::snprintf(line, sizeof line, "\t\t\t*MESH_VERTEX %4d\t%.4f\t%.4f\t%.4f\r\n", v,
                      std::cos(a) * 10.0, std::sin(a * 1.7) * 10.0, (v % 9) - 4.0);
        s << line;
    }
    s << "\t\t}\r\n";
    s << "\t\t*MESH_FACE_LIST {\r\n";
    for (int f = 0; f < faceCount; ++f) {
        // Uses the same wrapping corner rule as MinimalPdo, so vertexCount must not be zero when
        // there are faces.
        std::snprintf(line, sizeof line,
                      "\t\t\t*MESH_FACE %4d:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    0"
                      "\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0\r\n",
                      f, f % vertexCount, (f + 1) % vertexCount, (f + 2) % vertexCount);
        s << line;
    }
    s << "\t\t}\r\n";
    s << "\t\t*MESH_NORMALS {\r\n";
    for (int f = 0; f < faceCount; ++f) {
        std::snprintf(line, sizeof line, "\t\t\t*MESH_FACENORMAL %d\t0.0000\t0.0000\t-1.0000\r\n",
                      f);
        s << line;
        // Repeats the face's own corner order from the face list, (f + k) % vertexCount, so the
        // k-th normal belongs to the k-th corner.
        for (int k = 0; k < 3; ++k) {
            std::snprintf(line, sizeof line,
                          "\t\t\t\t*MESH_VERTEXNORMAL %d\t0.0000\t0.0000\t-1.0000\r\n",
                          (f + k) % vertexCount);
            s << line;
        }
    }
    s << "\t\t}\r\n";
    s << "\t}\r\n";
    s << "}\r\n";
    return s.str();
}

} // namespace

namespace {

// The temporary folders this process made, removed when it exits (also after a failed
// assertion ended a test early). A child started by fork would share the list: only the
// process that made them removes them.
struct TemporaryFoldersRecord {
    // 0 means that no folder has been made yet; getpid does not return 0 for a running process, so
    // it cannot be mistaken for an owner.
    pid_t Owner = 0;
    std::vector<std::string> Folders;
};
TemporaryFoldersRecord TemporaryFolders;

void RemoveTemporaryFolders() {
    if (TemporaryFolders.Owner != getpid()) return;
    for (const std::string& folder : TemporaryFolders.Folders)
        RemoveFolder(folder);
}

} // namespace

// Returns an empty string when the folder cannot be created. An empty TMPDIR counts as unset.
std::string MakeTemporaryFolder(const std::string& tag) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base && *base ? base : "/tmp") + "/vantorel-" + tag + "-XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable, zero-terminated
    // copy, and the X's must stay at the very end of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return std::string();
    // True on the first call and in a forked child that inherited its parent's list. The child
    // drops the inherited entries, which belong to the parent, and becomes the owner of its own.
    // It does not register the handler again, because exit handlers are inherited across fork.
    if (TemporaryFolders.Owner != getpid()) {
        if (TemporaryFolders.Owner == 0) std::atexit(RemoveTemporaryFolders);
        TemporaryFolders.Owner = getpid();
        TemporaryFolders.Folders.clear();
    }
    TemporaryFolders.Folders.emplace_back(buffer.data());
    return std::string(buffer.data());
}

// The error_code form does not throw, and a folder that is already gone is no error, so a test may
// remove its folder before the exit handler tries again.
void RemoveFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

bool WriteTestFile(const std::string& path, const void* bytes, std::size_t count) {
    std::error_code error;
    // The error is not looked at here: if the parent folder is still missing, fopen fails and
    // reports it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes, 1, count, f) == count;
    // fclose stands first so that the file is closed even after a short write. Its result matters
    // too, as buffered bytes may reach the disk only here and a full disk then shows up late.
    return std::fclose(f) == 0 && ok;
}

bool WriteTestFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return WriteTestFile(path, bytes.data(), bytes.size());
}

bool WriteTestFile(const std::string& path, const std::string& text) {
    return WriteTestFile(path, text.data(), text.size());
}

std::vector<std::uint8_t> TgaHeader(int width, int height, int bitsPerPixel) {
    // The zeroed bytes are meaningful: no image ID and no colour map, so the pixels follow
    // directly after byte 17. Width and height are 16-bit fields; 640 is stored as 80 02.
    std::vector<std::uint8_t> h(18, 0);
    h[2] = bitsPerPixel == 8 ? 3 : 2;
    PutLe16(h, 12, width);
    PutLe16(h, 14, height);
    h[16] = static_cast<std::uint8_t>(bitsPerPixel);
    h[17] = bitsPerPixel == 32 ? 8 : 0; // alpha bits, bottom-left origin
    return h;
}

int MinimalGlyphInk(int g) {
    return 3 + g % 4;
}

// The glyphs take 187 inked columns and 84 empty ones, so they end at column 271 of 984; the rest
// stays zero.
std::vector<std::uint32_t> MinimalFontImage() {
    std::vector<std::uint32_t> image(984 * 100, 0);
    int x = 0;
    for (int g = 0; g < 42; ++g) {
        for (int c = 0; c < MinimalGlyphInk(g); ++c, ++x)
            for (int r = 0; r < 100; ++r) {
                // Leaves out every third pixel on a diagonal that shifts with g, so neighbouring
                // glyphs differ in shape as well as in shade. Ink lies in rows 5 to 44.
                const bool ink = r >= 5 && r < 45 && (c + r + g) % 3 != 0;
                image[r * 984 + x] =
                    ink ? 0xFF000000u | static_cast<std::uint32_t>(g * 6 + 1) * 0x010101u
                        : 0xFF000000u;
            }
        x += 2; // the empty columns after the glyph
    }
    return image;
}

// Each step is guarded by ok, so the first failed write skips all later ones and the result is
// false; the files written before it stay in the folder.
bool WriteMinimalDataFolder(const std::string& folder, MusicFile music) {
    const std::string images = folder + "/images/";
    const std::string meshes = folder + "/3d/";
    bool ok = true;
    ok = ok && WriteTestFile(images + "open.tga", PatternTga32(640, 480, 1));
    ok = ok && WriteTestFile(images + "close.tga", PatternTga32(640, 480, 2));
    ok = ok && WriteTestFile(images + "alakul.tga", PatternTga32(320, 200, 3));
    {
        // The font: stored bottom row first.
        std::vector<std::uint32_t> font = MinimalFontImage();
        std::vector<std::uint8_t> bytes = TgaHeader(984, 100, 32);
        for (int r = 99; r >= 0; --r)
            for (int x = 0; x < 984; ++x)
                for (int b = 0; b < 4; ++b)
                    bytes.push_back(static_cast<std::uint8_t>(font[r * 984 + x] >> (8 * b)));
        ok = ok && WriteTestFile(images + "text.tga", bytes);
    }
    ok = ok && WriteTestFile(images + "greetz.tga", PatternTga8(70, 344, 1));
    ok = ok && WriteTestFile(images + "szakad.tga", PatternTga8(320, 200, 2));
    const char* portraits[] = {"vextrim", "quadel", "tarn", "fesk"};
    // The seeds continue from the image before, 3 to 6, so no two of these equally large pictures
    // are the same.
    for (int i = 0; i < 4; ++i)
        ok = ok && WriteTestFile(images + portraits[i] + ".tga", PatternTga8(320, 200, 3 + i));
    const char* textures[] = {"earth", "venusmap", "logotex", "tunnel", "stone2", "fu",
                              "stone", "runa",     "new1",    "new2",   "new3"};
    for (int i = 0; i < 11; ++i)
        ok = ok && WriteTestFile(images + textures[i] + ".tga", PatternTga8(256, 256, 10 + i));
    const char* ppms[] = {"tac01", "tac02", "ashc", "volcrck"};
    for (int i = 0; i < 4; ++i)
        ok = ok && WriteTestFile(images + ppms[i] + ".ppm", PatternPpm(i * 50));
    ok = ok && WriteTestFile(images + "target.raw", PatternBytes(900, 5));
    ok = ok && WriteTestFile(images + "swscroll.raw", PatternBytes(262144, 6));

    ok = ok && WriteTestFile(meshes + "fighter.pdo", MinimalPdo(24, 30));
    ok = ok && WriteTestFile(meshes + "rock.pdo", MinimalPdo(40, 60));
    ok = ok && WriteTestFile(meshes + "naptar.3sb", Minimal3sb());
    struct AseFile {
        const char* Name;
        int Vertices;
        int Faces;
    };
    const AseFile aseFiles[] = {
        {"3d.ase", 216, 300},     {"csillag.ase", 40, 60},   {"kockaluk.ase", 64, 96},
        {"kocak.ase", 440, 660},  {"kocak2.ase", 440, 660},  {"belso2.ase", 400, 400},
        {"belso3.ase", 600, 960}, {"stonhen.ase", 100, 150}, {"kb.ase", 100, 150}};
    for (const AseFile& a : aseFiles)
        ok = ok && WriteTestFile(meshes + a.Name, MinimalAse(a.Vertices, a.Faces));

    std::error_code error;
    // Made for both music settings, so with MusicFile::Missing the file is absent but its folder
    // exists.
    std::filesystem::create_directories(folder + "/Sound", error);
    if (music == MusicFile::Garbage)
        ok = ok && WriteTestFile(folder + "/Sound/QZX2-1.mp3",
                                 std::string("this is not an mp3 file, only a test fixture\n"));
    return ok;
}

RunningProgram StartProgram(const std::vector<std::string>& argv,
                            const std::vector<std::string>& extraEnvironment) {
    RunningProgram program{0, std::string(), std::string()};
    const std::string folder = MakeTemporaryFolder("run");
    // Output goes to files rather than pipes, so a child that prints a lot cannot block on a full
    // pipe while nobody reads.
    program.OutputPath = folder + "/stdout";
    program.ErrorsPath = folder + "/stderr";

    // Never the user's settings file (shell/settings.h): the settings folder is one that does
    // not exist, unless the extra entries name one.
    std::vector<std::string> environment;
    // Drops the inherited entry before the new one is added: with two entries of one name, which
    // one the child sees would depend on its lookup. 16 is the length of the name with its equals
    // sign.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0) environment.emplace_back(*e);
    environment.push_back("XDG_CONFIG_HOME=" + folder + "/no-settings");
    for (const std::string& extra : extraEnvironment) {
        // The name keeps its equals sign, so an entry for A= does not also remove AB=. Each extra
        // entry replaces any earlier one of the same name, including the settings folder set above
        // and previous extras.
        const std::string name = extra.substr(0, extra.find('=') + 1);
        for (auto it = environment.begin(); it != environment.end();)
            it = it->compare(0, name.size(), name) == 0 ? environment.erase(it) : it + 1;
        environment.push_back(extra);
    }
    // The pointers are taken after the last change to environment: a later push_back or erase
    // could move the strings and leave them dangling. The final null pointer marks the end of the
    // list.
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // A copy, because posix_spawnp wants pointers to non-const characters and argv is const.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& a : args)
        argp.push_back(a.data());
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, program.OutputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, program.ErrorsPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawnp returns an error number instead of setting -1, and after a failure the value of
    // pid is not specified, so it is put back to 0, the mark for a failed start.
    if (posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    program.Pid = pid;
    return program;
}

bool ProgramRunning(const RunningProgram& program) {
    if (program.Pid <= 0) return false;
    siginfo_t info{};
    // WNOWAIT leaves an ended child unreaped, so FinishProgram can still collect its status. With
    // WNOHANG the call also succeeds while the child runs; info was zeroed, so si_pid stays 0 then
    // and holds the child's id once it has ended. An error, such as a child already reaped, counts
    // as not running.
    if (waitid(P_PID, static_cast<id_t>(program.Pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    return info.si_pid == 0;
}

ProgramResult FinishProgram(RunningProgram& program, int timeoutSeconds) {
    // -1 is what remains as the exit code if the start failed or the status could not be
    // collected.
    ProgramResult result{-1, false, std::string(), std::string()};
    if (program.Pid <= 0) return result;
    // The steady clock is used because changes to the system time do not move the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(program.Pid, &status, WNOHANG);
        if (done == program.Pid) break;
        if (done < 0) {
            // Marks that there is no status to decode, so the exit code stays -1.
            status = -1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            result.TimedOut = true;
            kill(program.Pid, SIGKILL);
            // Waits without a limit, since SIGKILL cannot be ignored, and reaps the child so that
            // it does not stay a zombie. The exit code is then 128 + 9 = 137, unless the program
            // ended by itself just before the kill; in that case it is its own, with TimedOut
            // still true.
            waitpid(program.Pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The child is reaped and the system may reuse its id, so it is cleared: a later
    // ProgramRunning or FinishProgram call returns at once instead of acting on another process.
    program.Pid = 0;
    if (status != -1) {
        if (WIFEXITED(status))
            result.ExitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result.ExitCode = 128 + WTERMSIG(status);
    }
    // Read after the child has ended, so the files hold all it wrote, also when it was killed.
    result.Output = ReadTestFile(program.OutputPath);
    result.Errors = ReadTestFile(program.ErrorsPath);
    RemoveFolder(std::filesystem::path(program.OutputPath).parent_path().string());
    return result;
}

ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extraEnvironment, int timeoutSeconds) {
    RunningProgram program = StartProgram(argv, extraEnvironment);
    return FinishProgram(program, timeoutSeconds);
}

ProgramResult RunVantorel(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& extraEnvironment, int timeoutSeconds) {
    std::vector<std::string> argv{VANTOREL_EXECUTABLE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProgram(argv, extraEnvironment, timeoutSeconds);
}

bool ReadPngRgb(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set between the two read calls: the first fills in the file's own format, and this one asks
    // for conversion to three bytes per pixel. PNG_IMAGE_SIZE depends on it, so the buffer is
    // sized afterwards.
    image.format = PNG_FORMAT_RGB;
    // The zero fill matters for pictures with alpha: without a background colour, libpng blends
    // them onto what the buffer holds, here black.
    rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // Width and height change only on success, whereas rgb has already been overwritten when the
    // second read call fails.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

std::vector<std::uint8_t> ReadTestFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators take the raw characters without skipping white space. A file that
    // did not open yields the end at once, hence an empty vector.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string ReadTestFile(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadTestFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Hashing data in pieces, passing each result on, gives the same value as hashing it in one go;
// HashFolder relies on this. With count 0 the pointer is not read and hash comes back unchanged.
std::uint64_t HashBytes(const void* bytes, std::size_t count, std::uint64_t hash) {
    const std::uint8_t* b = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < count; ++i)
        hash = (hash ^ b[i]) * 0x100000001b3ull;
    return hash;
}

std::uint64_t HashFolder(const std::string& folder, const std::string& skip) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return 0;
    std::vector<std::string> paths;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file(error)) {
            // Relative paths keep the folder's own location out of the hash, so two copies in
            // different places compare equal.
            const std::string relative =
                std::filesystem::relative(it->path(), folder, error).generic_string();
            // The empty check is needed because an empty prefix would match each path and leave
            // nothing to hash. The comparison is by characters, not by folder: "Sound" leaves out
            // Sound/QZX2-1.mp3 but would also leave out Sound2/a.
            if (skip.empty() || relative.compare(0, skip.size(), skip) != 0)
                paths.push_back(relative);
        }
    // The order in which a directory is listed is unspecified; sorting makes the hash independent
    // of it.
    std::sort(paths.begin(), paths.end());
    // Yields the starting value, so an existing folder without files does not return the 0 of a
    // missing one.
    std::uint64_t hash = HashBytes(nullptr, 0);
    for (const std::string& relative : paths) {
        const std::vector<std::uint8_t> bytes = ReadTestFileBytes(folder + "/" + relative);
        const std::uint64_t size = bytes.size();
        // The + 1 includes the terminating zero, which together with the size marks where path and
        // content end. Without them, bytes moved from the end of one item to the start of the next
        // could give the same hash.
        hash = HashBytes(relative.c_str(), relative.size() + 1, hash);
        hash = HashBytes(&size, sizeof size, hash);
        hash = HashBytes(bytes.data(), bytes.size(), hash);
    }
    return hash;
}

// text may have at most 70 characters, because the padding is an unsigned difference: 20
// characters get 50 spaces, 70 get none.
std::string Tagged(const std::string& text, const std::string& tag) {
    return text + std::string(70 - text.size(), ' ') + tag + "\n";
}
