// stereo_record_test.cpp - --record with --stereo: the video has the mode's size times
// --scale and carries the layout that players read, as ffprobe reports it: the stereo_mode
// tag and stereo side data of Matroska, the stereo side data of MP4 (side by side and top and
// bottom: the only layouts its box holds), and in every H.264 stream the frame-packing message
// (as ffmpeg's showinfo filter reads it from the first frame, beside the tag's); a mode without two
// eyes in its picture carries none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

struct StereoVideo {
    const char* Mode;
    const char* File;
    const char* Scale;
    const char* Size;    // ffprobe's width and height lines
    const char* Tag;     // the Matroska stereo_mode tag, or nullptr: none
    const char* Layout;  // ffprobe's stereo side data type, or nullptr: none
    const char* Packing; // the frame-packing message's type, or nullptr: none
};

const StereoVideo Videos[] = {
    {"sbs", "demo.mkv", "2", "width=2560\nheight=960", "stereo_mode=left_right", "side by side",
     "side by side"},
    {"tb-half", "demo.mp4", "1", "width=640\nheight=480", nullptr, "top and bottom",
     "top and bottom"},
    {"sbs-half", "demo", "1", "width=640\nheight=480", nullptr, "side by side", "side by side"},
    {"mono", "demo.mkv", "1", "width=640\nheight=480", nullptr, nullptr, nullptr},
    {"rows", "demo.mkv", "1", "width=640\nheight=960", "stereo_mode=row_interleaved_lr",
     "interleaved lines", "interleaved lines"},
    {"checker", "demo.mkv", "1", "width=1280\nheight=480", "stereo_mode=checkerboard_lr",
     "checkerboard", "checkerboard"},
    {"columns", "demo.mp4", "1", "width=1280\nheight=480", nullptr, nullptr, "interleaved columns"},
};

TEST(StereoRecord, VideosHaveTheModesSizeAndStereoLayout) {
    if (RunProgram({"ffmpeg", "-version"}, {}, 30).ExitCode != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::string data = MakeTemporaryFolder("stereo-record-data");
    ASSERT_TRUE(WriteMinimalDataFolder(data, MusicFile::Missing));
    for (const StereoVideo& v : Videos) {
        const std::string out = MakeTemporaryFolder("stereo-record");
        const std::string video = out + "/" + v.File;
        const ProgramResult run = RunVantorel({"--data", data, "--record", video, "--fps", "1",
                                               "--scale", v.Scale, "--stereo", v.Mode},
                                              {}, 600);
        ASSERT_EQ(run.ExitCode, 0) << v.Mode << ": " << run.Errors;
        ASSERT_TRUE(std::filesystem::is_regular_file(video)) << v.Mode;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out),
                                std::filesystem::directory_iterator()),
                  1)
            << v.Mode << ": only the video is left";
        const ProgramResult probe =
            RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                        "stream=codec_name,width,height:stream_tags:stream_side_data", "-of",
                        "default=nw=1", video});
        ASSERT_EQ(probe.ExitCode, 0) << probe.Errors;
        const std::string& p = probe.Output;
        EXPECT_NE(p.find("codec_name=h264"), std::string::npos) << v.Mode << ":\n" << p;
        EXPECT_NE(p.find(v.Size), std::string::npos) << v.Mode << ":\n" << p;
        if (v.Tag)
            EXPECT_NE(p.find(std::string("TAG:") + v.Tag), std::string::npos) << v.Mode << ":\n"
                                                                              << p;
        else
            EXPECT_EQ(p.find("stereo_mode"), std::string::npos) << v.Mode << ":\n" << p;
        if (v.Layout)
            EXPECT_NE(p.find(std::string("type=") + v.Layout), std::string::npos) << v.Mode << ":\n"
                                                                                  << p;
        else
            EXPECT_EQ(p.find("Stereo 3D"), std::string::npos) << v.Mode << ":\n" << p;
        const ProgramResult shown =
            RunProgram({"ffmpeg", "-hide_banner", "-nostdin", "-i", video, "-vf", "showinfo",
                        "-frames:v", "1", "-f", "null", "-"});
        ASSERT_EQ(shown.ExitCode, 0) << shown.Errors;
        // One line for the message, and one more for the container's layout: every one must
        // name the mode's layout, the left eye first (no " (inverted)").
        const std::string& info = shown.Errors; // showinfo logs on standard error
        const std::string mark = "stereoscopic information: type - ";
        std::vector<std::string> types;
        for (std::size_t at = info.find(mark); at != std::string::npos;
             at = info.find(mark, at + 1)) {
            const std::size_t from = at + mark.size();
            types.push_back(info.substr(from, info.find('\n', from) - from));
        }
        EXPECT_EQ(types.size(), !v.Packing ? 0u : v.Layout ? 2u : 1u) << v.Mode << ":\n" << info;
        for (const std::string& type : types)
            EXPECT_EQ(type, v.Packing ? v.Packing : "") << v.Mode;
        RemoveFolder(out);
    }
    RemoveFolder(data);
}

} // namespace
