// stereovideo.cpp - stereo metadata of --record videos (see stereovideo.h).
#include "shell/stereovideo.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/process.h"

// The layout a mode's video carries: the x264 frame-packing arrangement, the Matroska tag
// and whether an MP4 stereo video box can hold it (it knows side by side and top and bottom
// only). Null for a mode without two eyes in its picture.
struct VideoLayout {
    StereoMode Mode;
    const char* FramePacking; // x264's parameter
    const char* Tag;          // Matroska's stereo_mode, as ffmpeg names its values
    bool Box;
};

constexpr VideoLayout VideoLayouts[] = {
    {StereoMode::Sbs, "frame-packing=3", "stereo_mode=left_right", true},
    {StereoMode::SbsHalf, "frame-packing=3", "stereo_mode=left_right", true},
    {StereoMode::Tb, "frame-packing=4", "stereo_mode=top_bottom", true},
    {StereoMode::TbHalf, "frame-packing=4", "stereo_mode=top_bottom", true},
    {StereoMode::Rows, "frame-packing=2", "stereo_mode=row_interleaved_lr", false},
    {StereoMode::Columns, "frame-packing=1", "stereo_mode=col_interleaved_lr", false},
    {StereoMode::Checker, "frame-packing=0", "stereo_mode=checkerboard_lr", false},
};

static const VideoLayout* Layout(StereoMode mode) {
    for (const VideoLayout& layout : VideoLayouts)
        if (layout.Mode == mode) return &layout;
    return nullptr;
}

// Lower-cases A to Z by hand, independent of the locale: "clip.MKV" gives ".mkv". A name without
// an extension gives an empty string.
static std::string Extension(const char* file) {
    std::string e = std::filesystem::path(file).extension().string();
    for (char& c : e)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return e;
}

int StereoVideoArguments(StereoMode mode, bool h264, bool matroska, const char** argv, int n) {
    const VideoLayout* layout = Layout(mode);
    if (!layout) return n;
    if (h264) {
        argv[n++] = "-x264-params";
        argv[n++] = layout->FramePacking;
    }
    if (matroska) {
        argv[n++] = "-metadata:s:v:0";
        argv[n++] = layout->Tag;
    }
    return n;
}

bool StereoVideoIsMatroska(const char* file) {
    const std::string e = Extension(file);
    return e == ".mkv" || e == ".mka" || e == ".webm";
}

bool StereoVideoNeedsCopy(StereoMode mode, const char* file) {
    const std::string e = Extension(file);
    const VideoLayout* layout = Layout(mode);
    return layout && layout->Box && (e.empty() || e == ".mp4" || e == ".m4v" || e == ".mov");
}

bool StereoVideoCopyInPlace(const char* file, const char* finalName) {
    // Must live until ProcessStart has been called, because argv points into it.
    const std::string copy = std::string(file) + ".copy";
    // The container is named with -f because the output ends in .copy, which tells ffmpeg nothing
    // about the format.
    const char* format = Extension(finalName) == ".mov" ? "mov" : "mp4";
    // "-strict unofficial": the stereo video box is not part of the ISO standard itself.
    const char* argv[] = {"ffmpeg",     "-hide_banner", "-loglevel", "error",      "-nostdin",
                          "-y",         "-i",           file,        "-map",       "0",
                          "-c",         "copy",         "-strict",   "unofficial", "-movflags",
                          "+faststart", "-f",           format,      copy.c_str(), nullptr};
    if (!ProcessStart(argv, copy.c_str())) return false;
    // The rename is tried after ffmpeg has returned 0, so a failed or partial copy never replaces
    // file.
    if (ProcessFinish() != 0 || std::rename(copy.c_str(), file) != 0) {
        std::remove(copy.c_str());
        return false;
    }
    return true;
}
