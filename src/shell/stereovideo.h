// stereovideo.h - the stereo metadata of a --record video whose picture holds two eyes.
//
// Side by side (sbs, sbs-half) and top and bottom (tb, tb-half) videos carry the layout three
// ways, so that players and screens find it: the H.264 frame-packing message in the stream
// (x264 frame-packing 3 or 4), the Matroska/WebM stereo_mode tag (left_right, top_bottom),
// and for MP4 and QuickTime files the stereo video box. ffmpeg writes that box only from the
// stream's stereo side data, which its command line cannot set: such a video is therefore
// encoded as Matroska first and then copied, unchanged, into the MP4 container, which turns
// the tag into the box. The interleaved videos (rows, columns, checker) carry the frame-packing
// message (x264 frame-packing 2, 1, 0) and the Matroska tag (row_interleaved_lr,
// col_interleaved_lr, checkerboard_lr: the left eye's first); MP4 has no box for them, so an
// MP4 file of theirs has the message alone and is written directly. Other modes add nothing.
#pragma once

#include "toolkit2d/stereoout.h"

// Appends the encoder and muxer arguments of the mode for the output file to argv at n;
// returns the new count (4 more at most). h264: the video is H.264 (the frame-packing
// message; the lossless FFV1 video has the tag alone). matroska: the file written by this
// run is Matroska (its name's extension, or forced by StereoVideoNeedsCopy).
int StereoVideoArguments(StereoMode mode, bool h264, bool matroska, const char** argv, int n);
// True when the mode has a layout the MP4 box holds (sbs, sbs-half, tb, tb-half) and the file
// is MP4 or QuickTime (an extension of .mp4, .m4v or .mov, or none, which --record writes as
// MP4): encode as Matroska, then StereoVideoCopyInPlace.
bool StereoVideoNeedsCopy(StereoMode mode, const char* file);
// True for the extensions .mkv, .mka, .webm.
bool StereoVideoIsMatroska(const char* file);
// Copies the streams of the Matroska file into an MP4 file (QuickTime when finalName ends in
// .mov) with the stereo box: ffmpeg writes file.copy, which then replaces file. False when
// ffmpeg fails (file.copy removed, also when interrupted; file left as it was).
bool StereoVideoCopyInPlace(const char* file, const char* finalName);
