// timeline.h - the main body of the demo: set-up with the display open, then the fixed
// schedule of scenes, fades, cross-fades and subtitles, frame by frame against the music
// clock, the closing picture and the shut-down.
#pragma once

// Runs the whole demo (StartupLoad, OpenDisplay, MasterSetup, the frame loop, the end
// sequence, ShutDown). Does not return: the program ends inside ShutDown or earlier.
[[noreturn]] void Timeline();
