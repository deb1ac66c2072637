// stereovideo.cpp - stereo metadata of --record videos (see stereovideo.h).
#include "shell/stereovideo.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/process.h"

// 0: no layout; 1: side by side; 2: top and bottom.
static int Layout(StereoMode mode) {
    if (mode == StereoMode::Sbs || mode == StereoMode::SbsHalf) return 1;
    if (mode == StereoMode::Tb || mode == StereoMode::TbHalf) return 2;
    return 0;
}

static std::string Extension(const char* file) {
    std::string e = std::filesystem::path(file).extension().string();
    for (char& c : e)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return e;
}

int StereoVideoArguments(StereoMode mode, bool h264, bool matroska, const char** argv, int n) {
    const int layout = Layout(mode);
    if (layout == 0) return n;
    if (h264) {
        argv[n++] = "-x264-params";
        argv[n++] = layout == 1 ? "frame-packing=3" : "frame-packing=4";
    }
    if (matroska) {
        argv[n++] = "-metadata:s:v:0";
        argv[n++] = layout == 1 ? "stereo_mode=left_right" : "stereo_mode=top_bottom";
    }
    return n;
}

bool StereoVideoIsMatroska(const char* file) {
    const std::string e = Extension(file);
    return e == ".mkv" || e == ".mka" || e == ".webm";
}

bool StereoVideoNeedsCopy(StereoMode mode, const char* file) {
    const std::string e = Extension(file);
    return Layout(mode) != 0 && (e.empty() || e == ".mp4" || e == ".m4v" || e == ".mov");
}

bool StereoVideoCopyInPlace(const char* file, const char* finalName) {
    const std::string copy = std::string(file) + ".copy";
    const char* format = Extension(finalName) == ".mov" ? "mov" : "mp4";
    // "-strict unofficial": the stereo video box is not part of the ISO standard itself.
    const char* argv[] = {"ffmpeg",     "-hide_banner", "-loglevel", "error",      "-nostdin",
                          "-y",         "-i",           file,        "-map",       "0",
                          "-c",         "copy",         "-strict",   "unofficial", "-movflags",
                          "+faststart", "-f",           format,      copy.c_str(), nullptr};
    if (!ProcessStart(argv, copy.c_str())) return false;
    if (ProcessFinish() != 0 || std::rename(copy.c_str(), file) != 0) {
        std::remove(copy.c_str());
        return false;
    }
    return true;
}
