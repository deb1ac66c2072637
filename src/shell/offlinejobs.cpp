// offlinejobs.cpp - offline runs in several worker processes (see offlinejobs.h).
#include "shell/offlinejobs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/runtime.h"
#include "platform/signals.h"
#include "shell/offline.h"
#include "shell/options.h"
#include "shell/player.h"
#include "shell/schedule.h"
#include "shell/timeline.h"

namespace {

// The cost of rendering DemoTimes a..b-1 from a seek to a, in hundredths of a DemoTime at
// 100 frames per second: the seek's replay, then fps / 100 frames per DemoTime.
std::int64_t RangeCost(std::int32_t a, std::int32_t b, int fps) {
    return static_cast<std::int64_t>(a - SeekReplayFrom(a)) * 100 +
           static_cast<std::int64_t>(b - a) * fps;
}

// Only at 100 frames per second, where every DemoTime is drawn, is a seek proven to land on
// the frame of a run from the start (tests/e2e/seek_test.cpp); below, a seek's frame can
// differ from the run's (at 60 per second from 11401 on), so a run at another rate stays one
// range.
bool SeekLandsExactly(std::int32_t, int fps) {
    return fps == 100;
}

// The ranges of cost at most limit each, greedily as long as possible; 0 when more than
// jobs would be needed.
int RangesWithin(std::int64_t limit, std::int32_t first, std::int32_t end, int fps, int jobs,
                 std::int32_t* starts) {
    std::int32_t a = first;
    for (int count = 1; count <= jobs; ++count) {
        starts[count - 1] = a;
        if (RangeCost(a, end, fps) <= limit) return count;
        const std::int64_t room = limit - RangeCost(a, a, fps);
        if (room < fps) return 0;
        std::int32_t b = static_cast<std::int32_t>(std::min<std::int64_t>(a + room / fps, end - 1));
        while (b > a && !SeekLandsExactly(b, fps))
            --b;
        if (b == a) return 0;
        a = b;
    }
    return 0;
}

} // namespace

int PlanJobRanges(std::int32_t first, std::int32_t end, int fps, int jobs, std::int32_t* starts) {
    jobs = std::clamp(jobs, 1, MaxJobs);
    // The least limit the greedy split meets with jobs ranges (one range always meets its cost).
    std::int64_t low = 0, high = RangeCost(first, end, fps);
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (RangesWithin(middle, first, end, fps, jobs, starts) > 0)
            high = middle;
        else
            low = middle + 1;
    }
    return RangesWithin(high, first, end, fps, jobs, starts);
}

bool JobsFitTheRun() {
    if (Options.Jobs == 0 || Options.Worker) return true;
    if (Options.Mode != RunMode::Shots && Options.Mode != RunMode::Record) {
        std::fprintf(stderr, "vantorel: --jobs belongs to --shots or --record (see --help)\n");
        return false;
    }
    if (Options.Mode == RunMode::Record && !Options.Lossless && Options.Jobs > 1) {
        std::fprintf(stderr, "vantorel: --record --jobs needs --lossless: H.264 segments would "
                             "not give the frames of one recording (see --help)\n");
        return false;
    }
    if (Options.Jobs > 1 && (Options.Fps != 0                  ? Options.Fps
                             : Options.Mode == RunMode::Record ? DefaultRecordFps
                                                               : DefaultShotsFps) != 100) {
        std::fprintf(stderr, "vantorel: --jobs needs --fps 100 (the --shots default), where a "
                             "seek lands on the frame of a run from the start (see --help)\n");
        return false;
    }
    return true;
}

namespace {

struct JobsRecord {
    int Count;
    std::int32_t Starts[MaxJobs + 1]; // the ranges' first DemoTimes, then the end
    std::int64_t Planned[MaxJobs];    // each range's frames, until its worker reports
    std::string Segments[MaxJobs];    // --record: each worker's segment (absolute)
    std::string SegmentPartials[MaxJobs];
    bool Damaged; // a worker ended with the damaged-data code
};
JobsRecord Jobs;

// Ends the workers still running and removes the segments (also those they were writing).
void JobsExitProcedure() {
    WorkersKill();
    for (int i = 0; i < Jobs.Count; ++i)
        for (const std::string& file : {Jobs.Segments[i], Jobs.SegmentPartials[i]}) {
            std::error_code error;
            if (!file.empty() && std::filesystem::is_regular_file(file, error))
                std::remove(file.c_str()); // never a folder or anything else at its name
        }
}

// An option that each worker gets its own of (or none).
bool WorkerGetsItsOwn(const char* name) {
    for (const char* own : {"--jobs", "--at", "--start", "--end", "--record", "--worker"})
        if (std::strcmp(name, own) == 0) return true;
    return false;
}

// argv without the options of WorkerGetsItsOwn and their values, each other argument as it
// is (an option's value too, whatever it reads like).
std::vector<std::string> CommonArguments(int argc, char** argv) {
    std::vector<std::string> kept = {"vantorel"};
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        const bool inlineValue = name.rfind("--", 0) == 0 && name.find('=') != std::string::npos;
        if (inlineValue) name.resize(name.find('='));
        const OptionRow* row = nullptr;
        for (int r = 0; r < OptionRowCount; ++r)
            if (name == OptionRows[r].Name) row = &OptionRows[r];
        const bool takesNext = row && row->Value && !inlineValue && i + 1 < argc;
        if (!WorkerGetsItsOwn(name.c_str())) {
            kept.push_back(argv[i]);
            if (takesNext) kept.push_back(argv[i + 1]);
        }
        if (takesNext) ++i;
    }
    kept.push_back("--worker");
    return kept;
}

// "dir/name.ext" -> "dir/name.partial.jobK.ext" as an absolute path, and that segment's own
// partial file, "dir/name.partial.jobK.partial.ext".
void SegmentNames(int k, std::string& segment, std::string& partial) {
    const std::filesystem::path file = std::filesystem::absolute(Options.RecordFile);
    const std::string stem = (file.parent_path() / file.stem()).string();
    const std::string extension = file.extension().string();
    segment = stem + ".partial.job" + std::to_string(k) + extension;
    partial = stem + ".partial.job" + std::to_string(k) + ".partial" + extension;
}

// The shots of DemoTimes a..b-1 as a list for --at; "" when there are none.
std::string ShotsBetween(std::int32_t a, std::int32_t b) {
    std::string list;
    for (int i = 0; i < Options.ShotCount; ++i)
        if (Options.ShotTimes[i] >= a && Options.ShotTimes[i] < b)
            list += (list.empty() ? "" : ",") + std::to_string(Options.ShotTimes[i]);
    return list;
}

void StartWorker(int k, const std::vector<std::string>& common) {
    const std::int32_t a = Jobs.Starts[k], b = Jobs.Starts[k + 1];
    const bool last = k == Jobs.Count - 1;
    std::vector<std::string> args = common;
    if (Options.Mode == RunMode::Shots) {
        // The last range also takes the shots past its end (of the closing picture).
        const std::string list = ShotsBetween(a, last ? INT32_MAX : b);
        if (list.empty()) return;
        args.insert(args.end(), {"--at", list});
    } else {
        SegmentNames(k, Jobs.Segments[k], Jobs.SegmentPartials[k]);
        args.insert(args.end(), {"--record", Jobs.Segments[k]});
        if (!last || Options.End != 0) args.insert(args.end(), {"--end", std::to_string(b)});
    }
    if (a > 0) args.insert(args.end(), {"--start", std::to_string(a)});
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    char error[600];
    const char* file = Jobs.Segments[k].empty() ? nullptr : Jobs.Segments[k].c_str();
    if (!WorkerStart(argv.data(), file, Workers.Count > 0, error, sizeof error))
        OfflineFailure(error);
}

// The bar over all workers: each one's reported frames, or its planned count until then.
void ShowJobsProgress() {
    std::int64_t done = 0, expected = 0;
    for (int i = 0; i < Workers.Count; ++i) {
        const WorkerRecord& worker = Workers.Worker[i];
        done += worker.Done;
        expected += worker.Expected > 0 ? worker.Expected : Jobs.Planned[i];
    }
    Offline.Frame = Offline.FirstFrame + done;
    Offline.ExpectedFrames = Offline.FirstFrame + expected;
    if (Options.Mode == RunMode::Record || StandardErrorIsTerminal()) ShowProgress(false);
}

} // namespace

void RunOfflineJobs(int argc, char** argv) {
    StartOfflineJobs();
    if (Options.Mode == RunMode::Record) SetSignalPartialFile(Offline.PartialFile);
    AddExitProcedure(JobsExitProcedure);
    const std::int32_t first = Player.SeekTarget > 0 ? Player.SeekTarget : 0;
    std::int32_t end = Options.End != 0 ? Options.End : LastFrameTime + 1;
    if (Options.Mode == RunMode::Shots)
        end = std::min(Options.ShotTimes[Options.ShotCount - 1], LastFrameTime) + 1;
    Jobs = JobsRecord{};
    Jobs.Count =
        PlanJobRanges(first, std::max(end, first + 1), Offline.Fps, Options.Jobs, Jobs.Starts);
    Jobs.Starts[Jobs.Count] = std::max(end, first + 1);
    Offline.FirstFrame = FirstFrameAt(first, Offline.Fps);
    const std::vector<std::string> common = CommonArguments(argc, argv);
    for (int k = 0; k < Jobs.Count; ++k) {
        Jobs.Planned[Workers.Count] = FirstFrameAt(Jobs.Starts[k + 1], Offline.Fps) -
                                      FirstFrameAt(Jobs.Starts[k], Offline.Fps);
        StartWorker(k, common);
    }
    for (int running = Workers.Count; running > 0;) {
        const int ended = WorkersPoll(100);
        ShowJobsProgress();
        if (ended < 0) continue;
        --running;
        const int code = Workers.Worker[ended].ExitCode;
        if (code == DamagedDataExitCode) {
            Jobs.Damaged = true;
        } else if (code != 0) {
            char message[160];
            std::snprintf(message, sizeof message, "a worker of --jobs failed (exit code %d)",
                          code);
            OfflineFailure(message);
        }
    }
    if (Options.Mode == RunMode::Record) {
        std::vector<const char*> segments;
        for (int k = 0; k < Jobs.Count; ++k)
            segments.push_back(Jobs.Segments[k].c_str());
        ConcatenateSegments(segments.data(), Jobs.Count);
        SetSignalPartialFile(nullptr);
    } else if (StandardErrorIsTerminal()) {
        ShowProgress(true);
    }
    if (Jobs.Damaged) {
        std::fprintf(stderr, "vantorel: a worker read a damaged data file (see above): the "
                             "output is not the demo's\n");
        ExitProgram(DamagedDataExitCode);
    }
    ExitProgram(0);
}
