// offline.cpp - shots and video recording on the virtual clock (see offline.h).
#include "shell/offline.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/audio.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/pngwrite.h"
#include "platform/process.h"
#include "platform/runtime.h"
#include "shell/comfort.h"
#include "shell/music.h"
#include "shell/options.h"
#include "shell/player.h"
#include "shell/presentation.h"
#include "shell/schedule.h"
#include "shell/stereovideo.h"
#include "toolkit2d/buffers.h"

// Renders the demo against a virtual audio position instead of a device, either as PNG shots or as
// raw pictures piped to ffmpeg. StartOffline resets the shared Offline record and installs
// OfflinePresent, which ignores pictures until OfflineClockRestarted has fixed the restart
// position and the expected frame count. From then on each presented frame is output first and
// then moves the virtual position, so the next DemoTime follows from the frame count and not from
// real time. OfflineScheduleEnded completes the video, while a shots run normally exits inside
// OfflinePresent after its last picture.
OfflineRecord Offline;

constexpr int FailureExitCode = 1;

// 0, or DamagedDataExitCode when a data file was read on despite damage: the output is
// complete but not the demo's.
static int FinishedExitCode() {
    if (Files.DamagedFiles == 0) return 0;
    std::fprintf(stderr,
                 "vantorel: %d damaged data file%s (see above): the output is not the "
                 "demo's\n",
                 Files.DamagedFiles, Files.DamagedFiles == 1 ? "" : "s");
    return DamagedDataExitCode;
}

// What a run that ends early leaves of its output: no partial video, and no shots folder it
// made while that holds no picture.
static void RemoveUnfinishedOutput() {
    if (Offline.Recording)
        ProcessKill(); // also removes the partial file
    else if (Offline.PartialMade)
        std::remove(Offline.PartialFile);
    Offline.Recording = false;
    Offline.PartialMade = false;
    if (Offline.MadeFolders > 0) RemoveMadeFolders(Options.ShotsFolder, Offline.MadeFolders);
    Offline.MadeFolders = 0;
}

[[noreturn]] void OfflineFailure(const char* message) {
    ConsoleFlush();
    std::fprintf(stderr, "%svantorel: %s\n", Offline.LastProgressPermille >= 0 ? "\n" : "",
                 message);
    RemoveUnfinishedOutput();
    ExitProgram(FailureExitCode);
}

// A failure elsewhere (a run-time error) leaves no video and no empty shots folder either.
static void OfflineExitProcedure() {
    RemoveUnfinishedOutput();
}

// "dir/name.ext" -> "dir/name.partial.ext"; without an extension "name.partial".
static void PartialName(const char* file, char* out, int capacity) {
    // The extension stays last because ffmpeg picks the container by it: "out/demo.v2.mp4" becomes
    // "out/demo.v2.partial.mp4". Staying in the same folder lets the finished file be put in place
    // by a plain rename.
    const std::filesystem::path path(file);
    std::filesystem::path partial = path;
    partial.replace_filename(path.stem().string() + ".partial" + path.extension().string());
    std::snprintf(out, capacity, "%s", partial.string().c_str());
}

// Before anything is rendered: a video that could never be put in place fails now. The
// video and its partial file may only replace a regular file (never a device, a pipe, a
// socket, a folder or a symbolic link, which are not followed).
static void CheckRecordingPaths() {
    char message[2 * OfflinePathCapacity + 128];
    for (const char* path : {Offline.FinalFile, Offline.PartialFile}) {
        PathKind kind = PathKind::Missing;
        if (!ExamineEntry(path, "the video file", kind, message, sizeof message))
            OfflineFailure(message);
        if (kind == PathKind::Folder) {
            std::snprintf(message, sizeof message, "cannot record into %s: it is a folder", path);
            OfflineFailure(message);
        }
        if (kind == PathKind::Other) {
            std::snprintf(message, sizeof message,
                          "cannot record into %s: it is not a regular file (a device, a pipe, a "
                          "socket or a symbolic link), which --record never replaces",
                          path);
            OfflineFailure(message);
        }
    }
}

// The partial file made anew before ffmpeg starts (which then writes into it): proves that
// the video's folder exists and takes files, and that nothing else stands at its name.
static void MakePartialFile() {
    char message[OfflinePathCapacity + 128];
    std::remove(Offline.PartialFile); // a regular file left by an earlier run, if any
    if (!CreateNewFile(Offline.PartialFile, message, sizeof message)) OfflineFailure(message);
    Offline.PartialMade = true;
}

// The codec arguments of ffmpeg's output, each list ending in nullptr. The lossless video
// keeps the rendered pixels: FFV1 takes bgr0 as piped (no colour conversion, no
// subsampling), every frame a key frame, its slices checked by CRCs.
constexpr const char* VideoH264[] = {"-c:v",     "libx264", "-preset",   "veryfast",   "-crf", "18",
                                     "-pix_fmt", "yuv420p", "-movflags", "+faststart", nullptr};
constexpr const char* VideoLossless[] = {"-c:v",     "ffv1",    "-level", "3",         "-g",
                                         "1",        "-slices", "4",      "-slicecrc", "1",
                                         "-pix_fmt", "bgr0",    nullptr};
constexpr const char* MusicAac[] = {"-c:a", "aac", "-b:a", "192k", nullptr};
constexpr const char* MusicCopied[] = {"-c:a", "copy", nullptr}; // the MP3 stream as it is

static int AppendArguments(const char** argv, int n, const char* const* list) {
    while (*list)
        argv[n++] = *list++;
    return n;
}

constexpr const char* MusicFlac[] = {"-c:a", "flac", nullptr};

std::int64_t FirstFrameAt(std::int32_t t, int fps) {
    return (static_cast<std::int64_t>(t) * fps + 99) / 100;
}

// The music's first sample that meets frame k at F frames per second.
static std::int64_t SampleOfFrame(std::int64_t k, int fps) {
    return k * AudioSampleRate / fps;
}

bool RecordEndFollowsStart(std::int32_t start) {
    if (Options.End == 0 || Options.End > start) return true;
    std::fprintf(stderr, "vantorel: --end %d is not after --start %s (DemoTime %d) (see --help)\n",
                 Options.End, Options.Start ? Options.Start : "0", start);
    return false;
}

void PrepareRecordingPaths() {
    std::snprintf(Offline.FinalFile, sizeof Offline.FinalFile, "%s", Options.RecordFile);
    PartialName(Options.RecordFile, Offline.PartialFile, sizeof Offline.PartialFile);
    CheckRecordingPaths();
    MakePartialFile();
}

constexpr const char* VideoCopied[] = {"-c:v", "copy", nullptr}; // segments as they are

// Starts ffmpeg on the partial file: the video from raw frames on its standard input, or
// (segments) from the concat demuxer's list of finished segments read there, copied.
static void StartRecording(bool segments) {
    PrepareRecordingPaths();
    char music[MaxPathLength];
    MapDataPath(MusicPath, music);
    PathKind musicKind = PathKind::Missing;
    char message[OfflinePathCapacity + 128];
    if (!ExaminePath(music, "the music file", musicKind, message, sizeof message))
        OfflineFailure(message);
    const bool haveMusic = musicKind == PathKind::File;
    if (!haveMusic) std::fprintf(stderr, "vantorel: %s not found: the video has no sound\n", music);

    char fps[16], scale[64], size[32];
    std::snprintf(fps, sizeof fps, "%d", Offline.Fps);
    std::snprintf(size, sizeof size, "%dx%d", StereoWidth(Options.Stereo),
                  StereoHeight(Options.Stereo));
    std::snprintf(scale, sizeof scale, "scale=iw*%d:ih*%d:flags=neighbor", Offline.Scale,
                  Offline.Scale);
    const char* argv[48];
    int n = 0;
    for (const char* a : {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y"})
        argv[n++] = a;
    if (segments) {
        for (const char* a : {"-f", "concat", "-safe", "0", "-protocol_whitelist", "file,pipe"})
            argv[n++] = a;
    } else {
        for (const char* a : {"-f", "rawvideo", "-pixel_format", "bgr0", "-video_size",
                              static_cast<const char*>(size), "-framerate"})
            argv[n++] = a;
        argv[n++] = fps;
    }
    argv[n++] = "-i";
    argv[n++] = "pipe:0";
    if (haveMusic) {
        argv[n++] = "-i";
        argv[n++] = music;
    }
    for (const char* a : {"-map", "0:v"})
        argv[n++] = a;
    // A stretch: the frames from the seek's to the end's, and the samples they meet.
    const std::int32_t start = Player.SeekTarget > 0 ? Player.SeekTarget : 0;
    const bool stretch = start > 0 || Options.End != 0;
    Offline.FirstFrame = FirstFrameAt(start, Offline.Fps);
    Offline.EndFrame = Options.End != 0 ? FirstFrameAt(Options.End, Offline.Fps) : -1;
    char trim[96];
    if (Offline.EndFrame >= 0)
        std::snprintf(trim, sizeof trim, "atrim=start_sample=%lld:end_sample=%lld,asetpts=N/SR/TB",
                      static_cast<long long>(SampleOfFrame(Offline.FirstFrame, Offline.Fps)),
                      static_cast<long long>(SampleOfFrame(Offline.EndFrame, Offline.Fps)));
    else
        std::snprintf(trim, sizeof trim, "atrim=start_sample=%lld,asetpts=N/SR/TB",
                      static_cast<long long>(SampleOfFrame(Offline.FirstFrame, Offline.Fps)));
    if (haveMusic) {
        argv[n++] = "-map";
        argv[n++] = "1:a";
        if (stretch) {
            argv[n++] = "-af";
            argv[n++] = trim;
            n = AppendArguments(argv, n, Options.Lossless ? MusicFlac : MusicAac);
        } else {
            // Matroska keeps the MP3's priming before the picture (its start times); MP4 as
            // ffmpeg writes it would play the priming with the first frame, 14 ms late.
            n = AppendArguments(argv, n,
                                Options.Lossless || StereoVideoIsMatroska(Offline.FinalFile)
                                    ? MusicCopied
                                    : MusicAac);
        }
    }
    if (segments) {
        n = AppendArguments(argv, n, VideoCopied);
    } else {
        argv[n++] = "-vf";
        argv[n++] = scale;
        n = AppendArguments(argv, n, Options.Lossless ? VideoLossless : VideoH264);
    }
    for (const char* a : {"-disposition:v:0", "default"})
        argv[n++] = a;
    if (haveMusic)
        for (const char* a : {"-disposition:a:0", "default"})
            argv[n++] = a;
    const bool copyStereo = StereoVideoNeedsCopy(Options.Stereo, Offline.FinalFile);
    n = StereoVideoArguments(Options.Stereo, !Options.Lossless,
                             copyStereo || StereoVideoIsMatroska(Offline.FinalFile), argv, n);
    if (copyStereo)
        for (const char* a : {"-f", "matroska"})
            argv[n++] = a;
    else if (std::filesystem::path(Offline.FinalFile).extension().empty())
        for (const char* a : {"-f", "mp4"})
            argv[n++] = a;
    argv[n++] = Offline.PartialFile;
    argv[n] = nullptr;

    if (!ProcessStart(argv, Offline.PartialFile)) {
        if (Process.Missing)
            OfflineFailure("--record needs the ffmpeg program, which was not found on PATH "
                           "(Debian: apt-get install ffmpeg)");
        OfflineFailure(Process.Error);
    }
    Offline.Recording = true;
}

bool ShotsFollowStart(std::int32_t start) {
    if (Options.ShotCount == 0 || Options.ShotTimes[0] >= start) return true; // sorted
    std::fprintf(stderr,
                 "vantorel: --at %d is before --start %s (DemoTime %d): the run renders no "
                 "frame before its start (see --help)\n",
                 Options.ShotTimes[0], Options.Start, start);
    return false;
}

static void MakeShotsFolder() {
    char message[OfflinePathCapacity + 128];
    if (!MakeFolders(Options.ShotsFolder, Offline.MadeFolders, message, sizeof message) ||
        !FolderTakesFiles(Options.ShotsFolder, message, sizeof message))
        OfflineFailure(message);
}

// Offline as a run from Options begins: no frame yet, the frame rate and scale.
static void ResetOffline() {
    Offline = OfflineRecord{};
    Offline.LastProgressPermille = -1;
    Offline.EndFrame = -1;
    Offline.Active = true;
    Offline.Recording = false;
    Offline.Fps = Options.Fps != 0
                      ? Options.Fps
                      : (Options.Mode == RunMode::Record ? DefaultRecordFps : DefaultShotsFps);
    Offline.Scale = Options.Scale > 0 ? Options.Scale : 2;
}

void StartOffline(OfflineFrameSink sink) {
    ResetOffline();
    Offline.Sink = sink;
    AudioSelectMode(AudioMode::Virtual);
    AudioSetVirtualPosition(0);
    Presentation.OfflinePresenter = OfflinePresent;
    AddExitProcedure(OfflineExitProcedure);
    if (sink) {
        Options.ShotCount = 0;
    } else if (Options.Mode == RunMode::Record) {
        if (Options.Worker) WorkerReportKeep();
        StartRecording(false);
    } else {
        if (Options.Worker) WorkerReportKeep();
        MakeShotsFolder();
    }
}

void StartOfflineJobs() {
    ResetOffline();
    Offline.StartSeconds = MonotonicSeconds();
    AddExitProcedure(OfflineExitProcedure);
    if (Options.Mode == RunMode::Record) {
        PrepareRecordingPaths();
        return;
    }
    MakeShotsFolder();
}

// The last frame the run presents: its index from the restart (frames), and its DemoTime.
// Walks the virtual clock of every frame as OfflinePresent moves it, through the schedule
// (the frame loop ends after the first frame past LastFrameTime) and the closing picture's
// hold, which ends after the frame whose clock has passed EndSequenceTime or after which the
// music has played out.
static std::int32_t LastPresentedFrame(std::int64_t& frame) {
    // A length of 0 is unknown; the walk then ends by EndSequenceTime alone.
    const std::uint64_t length = AudioStreamLength(Music.MusicStream);
    const auto position = [](std::int64_t k) {
        // Multiplying before dividing rounds down to a whole sample, and a sample is 4 bytes: at
        // 60 frames per second frame 1 is 735 samples, or 2940 bytes, after the restart.
        const std::int64_t samples = k * AudioSampleRate / Offline.Fps;
        return static_cast<std::uint32_t>(Offline.RestartPosition + samples * 4);
    };
    std::int64_t k = 0;
    // The unsigned comparison makes a negative DemoTime count as past LastFrameTime.
    while (static_cast<std::uint32_t>(DemoTimeAt(position(k))) <=
           static_cast<std::uint32_t>(LastFrameTime))
        ++k;
    // Frame k was the frame loop's last, so the closing picture begins one frame later.
    for (++k;; ++k) {
        const std::int32_t t = DemoTimeAt(position(k));
        // The music is tested at k + 1 because OfflinePresent has already moved the position when
        // a frame's presentation ends.
        const bool ended = length != 0 && position(k + 1) >= length;
        if (static_cast<std::uint32_t>(t) > EndSequenceTime || ended) {
            frame = k;
            return t;
        }
    }
}

void OfflineClockRestarted() {
    Offline.ClockStarted = true;
    Offline.RestartPosition = AudioGetPosition(Music.MusicStream);
    Offline.Frame = 0;
    Offline.StartSeconds = MonotonicSeconds();
    std::int64_t lastFrame = 0;
    const std::int32_t last = LastPresentedFrame(lastFrame);
    Offline.ExpectedFrames = lastFrame + 1;
    if (Offline.EndFrame >= 0)
        Offline.ExpectedFrames = std::min(Offline.ExpectedFrames, Offline.EndFrame);
    if (Options.Mode == RunMode::Shots && Options.ShotCount > 0) {
        // Shots end with the frame of the last listed T: the first frame k with
        // floor(k * 44100 / F) * 4 / 1764 >= T.
        const std::int64_t latest = Options.ShotTimes[Options.ShotCount - 1];
        Offline.ExpectedFrames =
            std::min<std::int64_t>(Offline.ExpectedFrames, (latest * Offline.Fps + 99) / 100 + 1);
    }
    // Shots that no frame will reach fail before the first frame is rendered.
    if (!Offline.Recording && Options.ShotCount > 0) {
        const std::int32_t latest = Options.ShotTimes[Options.ShotCount - 1]; // sorted
        if (latest > last) {
            char message[160];
            std::snprintf(message, sizeof message,
                          "no frame reaches DemoTime %d: the last one, the closing picture, is "
                          "at %d",
                          latest, last);
            OfflineFailure(message);
        }
    }
}

// Rounds to the nearest second and shows negative times as 0:00; 125.5 gives "2:06".
static void FormatMinutes(double seconds, char* out, int capacity) {
    const long s = seconds < 0 ? 0 : static_cast<long>(seconds + 0.5);
    std::snprintf(out, capacity, "%ld:%02ld", s / 60, s % 60);
}

void ShowProgress(bool last) {
    const std::int64_t frame = Offline.Frame - Offline.FirstFrame;
    const std::int64_t expected =
        std::max<std::int64_t>(Offline.ExpectedFrames - Offline.FirstFrame, 1);
    if (Options.Worker) {
        WorkerReport(frame, expected); // the parent shows the bar of all its workers
        return;
    }
    int permille = static_cast<int>(frame * 1000 / expected);
    if (permille > 1000 || last) permille = 1000;
    const bool terminal = StandardErrorIsTerminal();
    if (permille == Offline.LastProgressPermille ||
        (!terminal && permille / 100 == Offline.LastProgressPermille / 100 && !last))
        return;
    Offline.LastProgressPermille = permille;
    const double elapsed = MonotonicSeconds() - Offline.StartSeconds;
    const double remaining = permille > 0 ? elapsed * (1000 - permille) / permille : 0;
    char bar[41];
    const int filled = permille * 40 / 1000;
    for (int i = 0; i < 40; ++i)
        bar[i] = i < filled ? '#' : '-';
    bar[40] = '\0';
    char e[32], r[32];
    FormatMinutes(elapsed, e, sizeof e);
    FormatMinutes(remaining, r, sizeof r);
    std::fprintf(stderr, "%s[%s] %5.1f%%  frame %lld/%lld  elapsed %s  remaining %s%s",
                 terminal ? "\r" : "", bar, permille / 10.0, static_cast<long long>(frame),
                 static_cast<long long>(expected), e, r, terminal && !last ? "" : "\n");
    std::fflush(stderr);
}

// The file is named after the listed time, not the frame's DemoTime, which may be later at low
// frame rates.
static void WriteShot(int t, const StereoPicture& picture) {
    char path[OfflinePathCapacity], error[OfflinePathCapacity + 64];
    std::snprintf(path, sizeof path, "%s/%d.png", Options.ShotsFolder, t);
    if (!WritePngRgb(path, picture.Pixels, picture.Width, picture.Height, picture.Width, error,
                     sizeof error))
        OfflineFailure(error);
}

// The last frame is written: ffmpeg ends, the video is put in place (the program ends with
// code 3 when a data file was damaged).
void FinishRecording() {
    ShowProgress(true);
    const int code = ProcessFinish();
    Offline.Recording = false;
    if (code != 0) {
        char message[128];
        std::snprintf(message, sizeof message, "ffmpeg failed (exit code %d); no video was written",
                      code);
        OfflineFailure(message);
    }
    if (StereoVideoNeedsCopy(Options.Stereo, Offline.FinalFile) &&
        !StereoVideoCopyInPlace(Offline.PartialFile, Offline.FinalFile)) {
        OfflineFailure("ffmpeg could not copy the video into MP4 with its stereo layout");
    }
    if (std::rename(Offline.PartialFile, Offline.FinalFile) != 0) {
        OfflineFailure("cannot rename the finished video into place");
    }
    Offline.PartialMade = false;
    if (!Options.Worker)
        std::fprintf(stderr, "vantorel: wrote %s (%lld frames at %d per second)\n",
                     Offline.FinalFile, static_cast<long long>(Offline.Frame - Offline.FirstFrame),
                     Offline.Fps);
    if (const int code = FinishedExitCode()) ExitProgram(code);
}

bool OfflineFrameRead(std::int32_t t) {
    return Offline.Recording || Offline.Sink ||
           (Offline.NextShot < Options.ShotCount && t >= Options.ShotTimes[Offline.NextShot]);
}

void OfflinePresent(const std::uint32_t* frame) {
    if (!Offline.ClockStarted) return; // the opening picture, before the schedule
    const std::int32_t t = DemoClock.DemoTime;
    // The stereo output stage: the mode's picture of the frame (the frame itself in red-blue).
    const auto output = [frame] {
        return ComposeShownPicture(Options.Stereo, frame, StereoArrangement::Rows);
    };
    if (Offline.Sink) {
        Offline.Sink(t, output());
    } else if (Offline.Recording) {
        if (Offline.EndFrame >= 0 && Offline.Frame >= Offline.EndFrame) {
            FinishRecording(); // the stretch ends before --end
            ExitProgram(0);
        }
        const StereoPicture out = output();
        if (!ProcessWrite(out.Pixels, static_cast<std::size_t>(out.Width) * out.Height * 4))
            OfflineFailure("ffmpeg stopped taking frames; no video was written");
    } else if (OfflineFrameRead(t)) {
        const StereoPicture out = output();
        while (Offline.NextShot < Options.ShotCount && t >= Options.ShotTimes[Offline.NextShot])
            WriteShot(Options.ShotTimes[Offline.NextShot++], out);
    }
    ++Offline.Frame;
    // The position frame k + 1 sees: floor((k + 1) * 44100 / F) * 4 bytes after the restart.
    const std::int64_t samples = SampleOfFrame(Offline.Frame, Offline.Fps);
    AudioSetVirtualPosition(static_cast<std::uint32_t>(Offline.RestartPosition + samples * 4));
    if (Offline.Recording || Offline.Sink) {
        ShowProgress(false);
    } else if (Offline.NextShot >= Options.ShotCount) {
        if (StandardErrorIsTerminal() || Options.Worker) ShowProgress(true);
        ExitProgram(FinishedExitCode()); // every listed T is written
    } else if (StandardErrorIsTerminal() || Options.Worker) {
        ShowProgress(false); // shots show progress only on a terminal
    }
}

void OfflineScheduleEnded() {
    if (Offline.Sink) {
        ShowProgress(true);
        Offline.Finished = true;
        return;
    }
    if (Offline.Recording) {
        FinishRecording();
        return;
    }
    if (Offline.NextShot < Options.ShotCount) {
        char message[128];
        std::snprintf(message, sizeof message, "no frame reached DemoTime %d: the demo ended first",
                      Options.ShotTimes[Offline.NextShot]);
        OfflineFailure(message);
    }
}

void OfflineSeeked(std::int32_t target) {
    // The next frame is the first of the frame grid at or after target; its position is
    // the exact one of target that the seek set.
    Offline.Frame = FirstFrameAt(target, Offline.Fps);
    // --shots count from 0 as before, but for a worker's report
    if (Offline.Recording || Options.Worker) Offline.FirstFrame = Offline.Frame;
    // Off the grid of 100 per second, the position of that frame (at or after target's).
    const std::int64_t samples = SampleOfFrame(Offline.Frame, Offline.Fps);
    AudioSetVirtualPosition(static_cast<std::uint32_t>(Offline.RestartPosition + samples * 4));
}

void ConcatenateSegments(const char* const* segments, int count) {
    StartRecording(true);
    for (int i = 0; i < count; ++i) {
        // The concat list's line: file 'file:PATH' (read from a pipe, a bare path would be
        // taken as one beside it), a quote in PATH written as '\''.
        std::string line = "file 'file:";
        for (const char* c = segments[i]; *c; ++c)
            line += *c == '\'' ? std::string("'\\''") : std::string(1, *c);
        line += "'\n";
        if (!ProcessWrite(line.data(), line.size()))
            OfflineFailure("ffmpeg stopped taking the list of segments; no video was written");
    }
    FinishRecording();
}
