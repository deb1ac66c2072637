// sharedlibs.h - keeping the shared libraries that SDL opens at run time mapped.
//
// SDL opens the X11, GL/EGL, D-Bus and audio libraries itself and closes them when its
// subsystems stop; what those libraries still held then can no longer be reached, and
// the leak checker of a sanitizer build reports it as leaked by us. Marking every library
// loaded so far as never to be unloaded keeps their state reachable until the process ends,
// and changes nothing else (a later start finds them already loaded). The one leak that
// libdbus itself leaves at exit under SDL is named to the leak checker as not ours.
#pragma once

// Marks every shared object loaded into the process so far as not to be unloaded.
void KeepLoadedLibraries();
