// display.h - the presentation window on SDL2: one picture buffer of the texture's pixel
// format, locked, filled by a presenter, scaled to the window and presented with vsync.
//
// The window carries the title given, the X11 window class "dxunit" and, on Wayland, the
// app_id "vantorel", the id of the desktop file (both set before SDL's video starts). Full screen
// is the desktop's own mode (no mode switch); windowed is a resizable window. In both the 640x480
// picture is scaled to the window with its aspect kept, black bars around it, nearest-neighbour: to
// the largest size that fits (DisplayFit::Aspect) or to the largest whole multiple
// (DisplayFit::Integer). The mouse pointer is hidden over the window. Its icon is the data folder's
// icons/vantorel-128.png (files.h) when that file can be read, else the system's default.
//
// The scaling is done on the processor (scaling.h) into a streaming texture of the size the
// picture covers in the window, which the renderer then only copies. Its nearest-neighbour
// mapping is SDL's own logical-size scaling's: whenever the window's size, the picture's size
// or the fit changes, a picture of coded pixel positions is drawn once through that scaling
// and read back (never presented), and the source column and row each window pixel showed
// become the tables. Where that cannot be read back, each window pixel takes the source pixel
// under its centre (CentredNearestTable) in the same rectangle.
//
// Where the GL renderer itself runs on the processor (Mesa's llvmpipe, softpipe, swrast: no
// GPU), SDL's software renderer into the window's shared-memory image replaces it: a copy
// instead of a texture upload and a GL fragment pass per pixel. The mapping is then measured
// with a GL renderer on a hidden window of the same size, and presents are spaced by the
// display's refresh period as the GL renderer's vsync spaced them. A renderer named by
// SDL_RENDER_DRIVER is kept.
//
// Interleaved (PlatformSetInterleave): the picture buffer holds two eyes side by side, each
// half its width; each eye is laid out and scaled to the picture's rectangle as a picture of
// its own, and the window's pixels take the two eyes in turn by the screen's own rows,
// columns or checker cells (scaling.h), counted from the top left of the screen the window
// is on (in full screen the window's own top left), so that a passive 3D screen shows each
// eye its own pixels wherever the window lies and at any fit.
//
// Texture formats by depth (what a presenter writes into a locked row):
//   32: ARGB8888, 4 bytes per pixel, memory order blue, green, red, alpha
//   24: BGR24,    3 bytes per pixel, memory order blue, green, red
//   16: RGB565,   one 16-bit word per pixel, red in bits 15..11
//   15: RGB555,   one 16-bit word per pixel, red in bits 14..10, bit 15 zero
//
// Events are read one at a time with PlatformNextDisplayEvent; the window's visibility is
// reported as Activate events whenever it changes (active: shown and not minimised).
// Every call is safe when the parts it touches were never created. Failing calls return
// false and leave a reason for PlatformDisplayError.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scaling.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

// How the 640x480 picture fills the window: Aspect scales it to the largest size that
// keeps its aspect; Integer to the largest whole multiple (pixel-perfect), bars around.
enum class DisplayFit { Aspect, Integer };

// Where the picture lies in the window and which source pixel each window pixel shows.
struct DisplayLayout {
    bool Valid;                     // false: laid out again at the next present
    int OutputWidth, OutputHeight;  // the window's size in pixels it was made for
    int X, Y, Width, Height;        // the visible rectangle the picture covers
    std::vector<int> Columns, Rows; // source column / row of each pixel of that rectangle
};

struct PlatformDisplayRecord {
    bool VideoStarted = false;
    SDL_Window* Window = nullptr; // null when not made
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr; // streaming, the layout's size, the depth's format
    std::uint32_t Format = 0;       // SDL pixel format of the depth (0: none made)
    int BytesPerPixel = 0;
    int TextureWidth = 0, TextureHeight = 0; // the picture buffer's size in pixels
    std::vector<std::uint8_t> Picture;       // what a presenter fills, rows tightly packed
    int PictureWidth = 0, PictureHeight = 0; // the logical size the picture is fitted as
    int ScaledWidth = 0, ScaledHeight = 0;   // size of Texture
    DisplayLayout Layout;
    bool Paced = false;           // the renderer draws on the processor, without vsync
    std::int64_t NextRefresh = 0; // Paced: steady-clock time of the next present (ns)
    bool Locked = false;
    int ReportedActive = -1; // last Activate value handed out; -1 before the first
    DisplayFit Fit = DisplayFit::Aspect;
    ScaleInterleave Interleave = ScaleInterleave::None; // the picture holds two eyes
    InterleaveTables InterleaveWork;                    // the interleaving's tables
    char Error[1024] = {};                              // reason of the last failure
};
extern PlatformDisplayRecord PlatformDisplay;

// Wheel: the mouse wheel turned (Value: notches, positive away from the user); DoubleClick:
// the left button clicked twice; Focus: the window gained (Value 1) or lost (0) the keyboard
// focus.
enum class DisplayEventKind { Activate, KeyDown, Close, Wheel, DoubleClick, Focus };

// The keys the player knows by name; every other key is Other (its code still in Value).
enum class DisplayKey {
    Other,
    Escape,
    Return,
    Space,
    F11,
    F12,
    Left,
    Right,
    PageUp,
    PageDown,
    S,
    C,
    Q,
    F,
    M,
    Y,
    Nine,
    Zero
};

struct DisplayEvent {
    DisplayEventKind Kind;
    int Value;      // Activate: 1 active, 0 inactive; KeyDown: 27 for Escape, else the key code
                    // (letters and digits: their lower-case ASCII code); Wheel: notches
    DisplayKey Key; // KeyDown: the named key, Other for the rest
    bool Alt;       // KeyDown: an Alt key was held
};

constexpr int DisplayKeyEscape = 27;
constexpr const char* DisplayX11Class = "dxunit";
constexpr const char* DisplayWaylandAppId = "vantorel"; // packaging/vantorel.desktop

// Starts SDL's video (with the window class hint) and creates the window, hidden, and its
// renderer (vsync requested). windowed: a resizable window of width x height; otherwise
// full screen in the desktop's mode.
bool PlatformCreateWindow(const char* title, bool windowed, int width, int height);
// Full screen in the desktop's mode (true) or a window of width x height, centred (false).
void PlatformSetFullScreen(bool fullScreen, int width, int height);
// The fit used from the next present on.
void PlatformSetFit(DisplayFit fit);
// The size of the screen the window is on (false when unknown).
bool PlatformScreenSize(int& width, int& height);
// Shows the window, raises it and gives it the keyboard focus.
void PlatformShowWindow();
// Makes the picture buffer of width x height for depth 32, 24, 16 (5-6-5) or 15 (5-5-5),
// replacing any earlier one, once a streaming texture of that format and size can be made.
// maskUnion receives red | green | blue mask of the format.
bool PlatformCreateTexture(int depth, int width, int height, std::uint32_t& maskUnion);
// Locks the picture buffer: its first pixel's address and the row pitch in bytes.
bool PlatformLockTexture(void*& pixels, int& pitch);
void PlatformUnlockTexture();
// Clears the window to black, draws the picture scaled with its aspect kept, presents.
void PlatformPresentTexture();
// Reads back what the last present showed, width x height pixels of 0xAARRGGBB from the
// window's top left (tests of the texture layouts).
bool PlatformReadPresentedPixels(std::uint32_t* pixels, int width, int height);
// Takes the next event; false when none is queued.
bool PlatformNextDisplayEvent(DisplayEvent& event);
// Destroys the texture, the renderer and the window, and stops SDL's video.
void PlatformDestroyWindow();
const char* PlatformDisplayError();

// Masks every floating-point exception of the processor (x87 and SSE), as the
// presentation of each frame guarantees.
void PlatformMaskFloatExceptions();

// The picture's size in the window (the logical size that keeps its aspect), for pictures
// other than 640x480; the texture is made separately at that size.
bool PlatformSetPictureSize(int width, int height);
// From the next present on: None shows the picture buffer as one picture; Rows, Columns or
// Checker read it as two eyes side by side, each laid out as a picture of half its width
// (the picture size), and interleave them by the screen's pixel grid.
void PlatformSetInterleave(ScaleInterleave pattern);
// Replaces the window's title.
void PlatformSetWindowTitle(const char* title);
