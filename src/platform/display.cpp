// display.cpp - SDL2 window, renderer and streaming texture of the presentation.
#include "platform/display.h"

#include <SDL.h>
#include <fenv.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/scaling.h"

#include "platform/sharedlibs.h"

PlatformDisplayRecord PlatformDisplay;

namespace {

bool Fail(const char* what) {
    std::snprintf(PlatformDisplay.Error, sizeof PlatformDisplay.Error, "%s: %s", what,
                  SDL_GetError());
    return false;
}

// Active: the window is shown and neither minimised nor hidden.
int WindowActive() {
    if (!PlatformDisplay.Window) return 0;
    const Uint32 flags = SDL_GetWindowFlags(PlatformDisplay.Window);
    const bool shown = (flags & SDL_WINDOW_SHOWN) != 0;
    const bool away = (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
    return shown && !away ? 1 : 0;
}

// The window's icon: the generated data\icons\vantorel-128.png of the data folder. Without a
// readable file the window keeps the system's default icon (nothing is reported).
void SetWindowIconFromData(SDL_Window* window) {
    char path[MaxPathLength];
    MapDataPath("data\\icons\\vantorel-128.png", path);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return;
    image.format = PNG_FORMAT_BGRA; // memory order of SDL_PIXELFORMAT_BGRA32
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    const int pitch = static_cast<int>(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), pitch, nullptr)) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height), 32, pitch,
        SDL_PIXELFORMAT_BGRA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon); // SDL copies the pixels
    SDL_FreeSurface(icon);
}

// The drivers that show nothing: SDL falls back to them when no real display answers.
bool ShowsNothing(const char* driver) {
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

// Starts SDL's video on a driver that shows a picture. A driver named by SDL_VIDEODRIVER is
// used as chosen (offscreen and dummy included). Otherwise each real driver is tried in
// SDL's order and the first that starts wins; when none does, the reason names every
// driver tried with SDL's own words, and offscreen or dummy are never taken silently.
bool StartVideo() {
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        char what[128];
        std::snprintf(what, sizeof what, "SDL video driver '%s' (from SDL_VIDEODRIVER)", chosen);
        return Fail(what);
    }
    char tried[sizeof PlatformDisplay.Error] = "";
    std::size_t used = 0;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (!driver || ShowsNothing(driver)) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        // Wayland's library complains on standard error when it finds no session.
        const int saved = SilenceStandardError();
        const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        RestoreStandardError(saved);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (started) return true;
        const int n = std::snprintf(tried + used, sizeof tried - used, "%s%s (%s)",
                                    used ? ", " : "", driver, SDL_GetError());
        if (n > 0) used = std::min(sizeof tried - 1, used + static_cast<std::size_t>(n));
    }
    const char* display = SDL_getenv("DISPLAY");
    char where[96];
    if (display && *display)
        std::snprintf(where, sizeof where, "DISPLAY=%s", display);
    else
        std::snprintf(where, sizeof where, "DISPLAY is not set");
    std::snprintf(PlatformDisplay.Error, sizeof PlatformDisplay.Error,
                  "no display (%s); tried %s. Run it inside a desktop session, or set "
                  "SDL_VIDEODRIVER to choose a video driver",
                  where, used ? tried : "no video driver");
    return false;
}

DisplayKey NamedKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_ESCAPE:
        return DisplayKey::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return DisplayKey::Return;
    case SDLK_SPACE:
        return DisplayKey::Space;
    case SDLK_F11:
        return DisplayKey::F11;
    case SDLK_s:
        return DisplayKey::S;
    case SDLK_c:
        return DisplayKey::C;
    case SDLK_q:
        return DisplayKey::Q;
    case SDLK_f:
        return DisplayKey::F;
    case SDLK_m:
        return DisplayKey::M;
    case SDLK_y:
        return DisplayKey::Y;
    case SDLK_9:
    case SDLK_KP_9:
        return DisplayKey::Nine;
    case SDLK_0:
    case SDLK_KP_0:
        return DisplayKey::Zero;
    case SDLK_F12:
        return DisplayKey::F12;
    case SDLK_LEFT:
        return DisplayKey::Left;
    case SDLK_RIGHT:
        return DisplayKey::Right;
    case SDLK_PAGEUP:
        return DisplayKey::PageUp;
    case SDLK_PAGEDOWN:
        return DisplayKey::PageDown;
    default:
        return DisplayKey::Other;
    }
}

// The width of the picture the layout maps: the picture buffer's, or one eye's when it holds
// two side by side.
int LayoutSourceWidth() {
    return PlatformDisplay.Interleave == ScaleInterleave::None ? PlatformDisplay.TextureWidth
                                                               : PlatformDisplay.TextureWidth / 2;
}

void DropScaledTexture() {
    if (PlatformDisplay.Texture) SDL_DestroyTexture(PlatformDisplay.Texture);
    PlatformDisplay.Texture = nullptr;
    PlatformDisplay.ScaledWidth = PlatformDisplay.ScaledHeight = 0;
}

// A pixel of the coded picture: source column + 1 in bits 0..11, row + 1 in bits 12..23
// (black, 0, is a bar).
constexpr int CodeBits = 12;
constexpr std::uint32_t CodeMask = (1u << CodeBits) - 1;

// The source index each pixel of one read-back line showed (-1 for a bar), and the covered
// run [first, first + count) that must be one unbroken run.
bool CodedRun(const std::vector<std::uint32_t>& line, int shift, int sourceLength,
              std::vector<int>& table, int& first) {
    table.clear();
    first = -1;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const int code = static_cast<int>((line[i] >> shift) & CodeMask);
        if (code == 0) continue;
        if (code > sourceLength) return false;
        if (table.empty())
            first = static_cast<int>(i);
        else if (static_cast<std::size_t>(first) + table.size() != i)
            return false; // a gap
        table.push_back(code - 1);
    }
    return !table.empty();
}

// The renderer's own mapping for the current window: the coded picture of the texture's size
// drawn with SDL's logical size and fit, then its middle row and middle column read back in
// window pixels. The logical size is left off (the scaled texture is drawn 1:1).
bool MeasureWith(SDL_Renderer* renderer, int outputWidth, int outputHeight, DisplayLayout& layout) {
    const int tw = LayoutSourceWidth(), th = PlatformDisplay.TextureHeight;
    if (tw > static_cast<int>(CodeMask) || th > static_cast<int>(CodeMask)) return false;
    SDL_Texture* coded =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, tw, th);
    if (!coded) return false;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(tw) * th);
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
            pixels[static_cast<std::size_t>(y) * tw + x] =
                0xFF000000u | static_cast<std::uint32_t>(x + 1) |
                static_cast<std::uint32_t>(y + 1) << CodeBits;
    std::vector<std::uint32_t> row(outputWidth), column(outputHeight);
    SDL_SetTextureBlendMode(coded, SDL_BLENDMODE_NONE);
    bool ok =
        SDL_UpdateTexture(coded, nullptr, pixels.data(), tw * 4) == 0 &&
        SDL_RenderSetLogicalSize(renderer, PlatformDisplay.PictureWidth,
                                 PlatformDisplay.PictureHeight) == 0 &&
        SDL_RenderSetIntegerScale(
            renderer, PlatformDisplay.Fit == DisplayFit::Integer ? SDL_TRUE : SDL_FALSE) == 0 &&
        SDL_RenderClear(renderer) == 0 && SDL_RenderCopy(renderer, coded, nullptr, nullptr) == 0;
    SDL_RenderSetLogicalSize(renderer, 0, 0);
    const SDL_Rect middleRow = {0, outputHeight / 2, outputWidth, 1};
    const SDL_Rect middleColumn = {outputWidth / 2, 0, 1, outputHeight};
    ok = ok &&
         SDL_RenderReadPixels(renderer, &middleRow, SDL_PIXELFORMAT_ARGB8888, row.data(),
                              outputWidth * 4) == 0 &&
         SDL_RenderReadPixels(renderer, &middleColumn, SDL_PIXELFORMAT_ARGB8888, column.data(),
                              4) == 0;
    SDL_RenderClear(renderer);
    SDL_DestroyTexture(coded);
    int x = 0, y = 0;
    if (!ok || !CodedRun(row, 0, tw, layout.Columns, x) ||
        !CodedRun(column, CodeBits, th, layout.Rows, y))
        return false;
    layout.X = x;
    layout.Y = y;
    layout.Width = static_cast<int>(layout.Columns.size());
    layout.Height = static_cast<int>(layout.Rows.size());
    return true;
}

// The window's own renderer measures itself. The processor's renderer of a window without a
// GPU (Paced) stands in for the GL renderer it replaced: that one is made for the measurement
// on a hidden window of the same size.
bool MeasureLayout(int outputWidth, int outputHeight, DisplayLayout& layout) {
    if (!PlatformDisplay.Paced)
        return MeasureWith(PlatformDisplay.Renderer, outputWidth, outputHeight, layout);
    SDL_Window* hidden = SDL_CreateWindow("", 0, 0, outputWidth, outputHeight,
                                          SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!hidden) return false;
    SDL_Renderer* gl = SDL_CreateRenderer(hidden, -1, SDL_RENDERER_ACCELERATED);
    const bool measured = gl && MeasureWith(gl, outputWidth, outputHeight, layout);
    if (gl) SDL_DestroyRenderer(gl);
    SDL_DestroyWindow(hidden);
    return measured;
}

// True when the renderer draws through OpenGL rasterized on the processor (Mesa's llvmpipe,
// softpipe or swrast): a machine without a GPU. Its context is the current one.
bool DrawsOnTheProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01) : nullptr; // GL_RENDERER
    if (!name) return false;
    const char* text = reinterpret_cast<const char*>(name);
    return std::strstr(text, "llvmpipe") || std::strstr(text, "softpipe") ||
           std::strstr(text, "swrast") || std::strstr(text, "Software Rasterizer");
}

// SDL's own renderer on the processor, drawing into the window's shared-memory image (not
// through GL): the scaled picture is then copied once, without a GL texture upload and
// fragment pass. Null when it cannot be made.
SDL_Renderer* ProcessorRenderer(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") == 0)
            return SDL_CreateRenderer(window, i, SDL_RENDERER_SOFTWARE);
    }
    return nullptr;
}

// The wait of a renderer without vsync: presents follow each other by the display's refresh
// period (60 Hz when it is unknown), as a vsync would space them.
void WaitForRefresh() {
    SDL_DisplayMode mode;
    const int hz =
        SDL_GetWindowDisplayMode(PlatformDisplay.Window, &mode) == 0 && mode.refresh_rate > 0
            ? mode.refresh_rate
            : 60;
    const std::int64_t period = 1000000000 / hz;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    std::int64_t& next = PlatformDisplay.NextRefresh;
    if (next > now && next - now <= period)
        std::this_thread::sleep_for(std::chrono::nanoseconds(next - now));
    next = std::max(now, next) + period;
}

// Without a read-back: the rectangle of the fit, centred, each pixel taking the source pixel
// under its centre.
void ComputeLayout(int outputWidth, int outputHeight, DisplayLayout& layout) {
    const long long pw = PlatformDisplay.PictureWidth, ph = PlatformDisplay.PictureHeight;
    long long w, h;
    if (PlatformDisplay.Fit == DisplayFit::Integer) {
        const long long k = std::max(1LL, std::min(outputWidth / pw, outputHeight / ph));
        w = pw * k;
        h = ph * k;
    } else if (outputWidth * ph > outputHeight * pw) {
        h = outputHeight;
        w = pw * outputHeight / ph;
    } else {
        w = outputWidth;
        h = ph * outputWidth / pw;
    }
    const int x0 = static_cast<int>((outputWidth - w) / 2),
              y0 = static_cast<int>((outputHeight - h) / 2);
    layout.Columns.resize(static_cast<std::size_t>(outputWidth));
    layout.Rows.resize(static_cast<std::size_t>(outputHeight));
    layout.X = CentredNearestTable(LayoutSourceWidth(), x0, static_cast<int>(w), outputWidth,
                                   layout.Columns.data(), layout.Width);
    layout.Y = CentredNearestTable(PlatformDisplay.TextureHeight, y0, static_cast<int>(h),
                                   outputHeight, layout.Rows.data(), layout.Height);
    layout.Columns.resize(static_cast<std::size_t>(layout.Width));
    layout.Rows.resize(static_cast<std::size_t>(layout.Height));
}

// Lays the picture out again when the window's size, the picture or the fit changed, and
// makes the scaled texture of the layout's size. False when there is nothing to draw.
bool UpdateLayout() {
    DisplayLayout& layout = PlatformDisplay.Layout;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(PlatformDisplay.Renderer, &w, &h) != 0 || w <= 0 || h <= 0)
        return false;
    if (!layout.Valid || layout.OutputWidth != w || layout.OutputHeight != h) {
        if (!MeasureLayout(w, h, layout)) ComputeLayout(w, h, layout);
        layout.OutputWidth = w;
        layout.OutputHeight = h;
        layout.Valid = true;
    }
    if (layout.Width <= 0 || layout.Height <= 0) return false;
    if (!PlatformDisplay.Texture || PlatformDisplay.ScaledWidth != layout.Width ||
        PlatformDisplay.ScaledHeight != layout.Height) {
        DropScaledTexture();
        PlatformDisplay.Texture =
            SDL_CreateTexture(PlatformDisplay.Renderer, PlatformDisplay.Format,
                              SDL_TEXTUREACCESS_STREAMING, layout.Width, layout.Height);
        if (!PlatformDisplay.Texture) return false;
        // The alpha byte of ARGB8888 is the engine's depth, never shown: no blending.
        SDL_SetTextureBlendMode(PlatformDisplay.Texture, SDL_BLENDMODE_NONE);
        PlatformDisplay.ScaledWidth = layout.Width;
        PlatformDisplay.ScaledHeight = layout.Height;
    }
    return true;
}

// The screen pixel of the window's top left in renderer pixels: its position on the screen
// it is on (0, 0 in full screen), scaled as the renderer's output is scaled from the window.
void WindowScreenOrigin(int outputWidth, int outputHeight, int& x, int& y) {
    x = y = 0;
    SDL_Window* window = PlatformDisplay.Window;
    if (!window || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) return;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_Rect bounds;
    const int index = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &bounds) == 0) {
        x -= bounds.x;
        y -= bounds.y;
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w > 0 && h > 0 && (outputWidth != w || outputHeight != h)) {
        x = static_cast<int>(static_cast<long long>(x) * outputWidth / w);
        y = static_cast<int>(static_cast<long long>(y) * outputHeight / h);
    }
}

// The picture buffer scaled into the locked scaled texture by the layout: one picture, or two
// eyes interleaved on the screen's pixel grid.
void ScalePicture(const DisplayLayout& layout, std::uint8_t* pixels, int pitch) {
    const ScaleTables tables = {layout.Columns.data(), layout.Width, layout.Rows.data(),
                                layout.Height};
    const int sourcePitch = PlatformDisplay.TextureWidth * PlatformDisplay.BytesPerPixel;
    if (PlatformDisplay.Interleave == ScaleInterleave::None) {
        ScaleNearest(PlatformDisplay.Picture.data(), sourcePitch, PlatformDisplay.BytesPerPixel,
                     tables, pixels, pitch);
        return;
    }
    int x = 0, y = 0;
    WindowScreenOrigin(layout.OutputWidth, layout.OutputHeight, x, y);
    const InterleaveGrid grid = {PlatformDisplay.Interleave, LayoutSourceWidth(), x + layout.X,
                                 y + layout.Y};
    InterleaveNearest(PlatformDisplay.Picture.data(), sourcePitch, PlatformDisplay.BytesPerPixel,
                      grid, tables, PlatformDisplay.InterleaveWork, pixels, pitch);
}

} // namespace

bool PlatformCreateWindow(const char* title, bool windowed, int width, int height) {
    PlatformDisplay.ReportedActive = -1;
    if (!PlatformDisplay.VideoStarted) {
        // The X11 window class, read when the video subsystem makes windows, so set before
        // it starts: SDL 2.26 reads it from the environment variable, later versions from
        // the hint of the same name.
        SDL_setenv("SDL_VIDEO_X11_WMCLASS", DisplayX11Class, 1);
        SDL_SetHint("SDL_VIDEO_X11_WMCLASS", DisplayX11Class);
        // Wayland's app_id is the desktop file's id, so that shells find its icon. Without
        // this SDL would take the X11 class; SDL 2.26 reads the variable, later versions
        // read it after the hint SDL_APP_ID, which is left to the user.
        SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", DisplayWaylandAppId, 1);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        if (!StartVideo()) return false;
        PlatformDisplay.VideoStarted = true;
    }
    Uint32 flags = SDL_WINDOW_HIDDEN;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = width, h = height;
    if (windowed) {
        flags |= SDL_WINDOW_RESIZABLE;
    } else {
        // The desktop's own mode. The window is also made the size of the desktop, borderless
        // at its corner, so that it covers the screen where no window manager acts on the
        // full-screen request.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
            x = 0;
            y = 0;
            w = desktop.w;
            h = desktop.h;
        }
    }
    PlatformDisplay.Window = SDL_CreateWindow(title, x, y, w, h, flags);
    if (!PlatformDisplay.Window) return Fail("SDL window");
    SetWindowIconFromData(PlatformDisplay.Window);
    PlatformDisplay.Renderer =
        SDL_CreateRenderer(PlatformDisplay.Window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!PlatformDisplay.Renderer)
        PlatformDisplay.Renderer = SDL_CreateRenderer(PlatformDisplay.Window, -1, 0);
    if (!PlatformDisplay.Renderer) return Fail("SDL renderer");
    PlatformDisplay.Paced = false;
    // A renderer chosen by SDL_RENDER_DRIVER is kept as chosen.
    const char* chosenRenderer = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (!(chosenRenderer && *chosenRenderer) && DrawsOnTheProcessor(PlatformDisplay.Renderer)) {
        SDL_DestroyRenderer(PlatformDisplay.Renderer);
        PlatformDisplay.Renderer = ProcessorRenderer(PlatformDisplay.Window);
        PlatformDisplay.Paced = PlatformDisplay.Renderer != nullptr;
        if (!PlatformDisplay.Renderer)
            PlatformDisplay.Renderer =
                SDL_CreateRenderer(PlatformDisplay.Window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!PlatformDisplay.Renderer) return Fail("SDL renderer");
    }
    KeepLoadedLibraries();
    // The picture keeps its aspect inside the window: black bars, nearest-neighbour.
    PlatformSetPictureSize(width, height);
    SDL_ShowCursor(SDL_DISABLE);
    return true;
}

void PlatformSetFullScreen(bool fullScreen, int width, int height) {
    SDL_Window* window = PlatformDisplay.Window;
    if (!window) return;
    if (fullScreen) {
        // As at creation: also borderless over the whole desktop, for screens where no
        // window manager acts on the full-screen request.
        SDL_DisplayMode desktop;
        const int index = SDL_GetWindowDisplayIndex(window);
        if (SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &desktop) == 0) {
            SDL_SetWindowBordered(window, SDL_FALSE);
            SDL_SetWindowPosition(window, 0, 0);
            SDL_SetWindowSize(window, desktop.w, desktop.h);
        }
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowResizable(window, SDL_TRUE);
    SDL_SetWindowSize(window, width, height);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void PlatformSetFit(DisplayFit fit) {
    if (fit != PlatformDisplay.Fit) PlatformDisplay.Layout.Valid = false;
    PlatformDisplay.Fit = fit;
}

bool PlatformScreenSize(int& width, int& height) {
    SDL_DisplayMode desktop;
    const int index =
        PlatformDisplay.Window ? SDL_GetWindowDisplayIndex(PlatformDisplay.Window) : 0;
    if (SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &desktop) != 0) return false;
    width = desktop.w;
    height = desktop.h;
    return width > 0 && height > 0;
}

void PlatformShowWindow() {
    if (!PlatformDisplay.Window) return;
    SDL_ShowWindow(PlatformDisplay.Window);
    SDL_RaiseWindow(PlatformDisplay.Window);
    SDL_SetRenderDrawColor(PlatformDisplay.Renderer, 0, 0, 0, 255);
    SDL_RenderClear(PlatformDisplay.Renderer);
    SDL_RenderPresent(PlatformDisplay.Renderer);
}

bool PlatformCreateTexture(int depth, int width, int height, std::uint32_t& maskUnion) {
    if (!PlatformDisplay.Renderer) {
        std::snprintf(PlatformDisplay.Error, sizeof PlatformDisplay.Error, "no renderer");
        return false;
    }
    Uint32 format;
    switch (depth) {
    case 32:
        format = SDL_PIXELFORMAT_ARGB8888;
        break;
    case 24:
        format = SDL_PIXELFORMAT_BGR24;
        break;
    case 16:
        format = SDL_PIXELFORMAT_RGB565;
        break;
    case 15:
        format = SDL_PIXELFORMAT_RGB555;
        break;
    default:
        std::snprintf(PlatformDisplay.Error, sizeof PlatformDisplay.Error, "depth %d", depth);
        return false;
    }
    // A texture of the picture's own size must be possible: it proves the format (the
    // scaled one is made at the next present).
    SDL_Texture* trial = SDL_CreateTexture(PlatformDisplay.Renderer, format,
                                           SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!trial) return Fail("SDL texture");
    SDL_DestroyTexture(trial);
    int bpp;
    Uint32 r, g, b, a;
    if (SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a) != SDL_TRUE)
        return Fail("SDL pixel format");
    DropScaledTexture();
    PlatformDisplay.Format = format;
    PlatformDisplay.BytesPerPixel = SDL_BYTESPERPIXEL(format);
    PlatformDisplay.TextureWidth = width;
    PlatformDisplay.TextureHeight = height;
    PlatformDisplay.Picture.assign(static_cast<std::size_t>(width) * height *
                                           PlatformDisplay.BytesPerPixel +
                                       ScaleSourcePadding,
                                   0);
    PlatformDisplay.Layout.Valid = false;
    maskUnion = r | g | b;
    return true;
}

bool PlatformLockTexture(void*& pixels, int& pitch) {
    if (PlatformDisplay.Picture.empty() || PlatformDisplay.Locked) return false;
    pixels = PlatformDisplay.Picture.data();
    pitch = PlatformDisplay.TextureWidth * PlatformDisplay.BytesPerPixel;
    PlatformDisplay.Locked = true;
    return true;
}

void PlatformUnlockTexture() {
    PlatformDisplay.Locked = false;
}

void PlatformPresentTexture() {
    if (!PlatformDisplay.Renderer || PlatformDisplay.Picture.empty()) return;
    SDL_SetRenderDrawColor(PlatformDisplay.Renderer, 0, 0, 0, 255);
    if (UpdateLayout()) {
        const DisplayLayout& layout = PlatformDisplay.Layout;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(PlatformDisplay.Texture, nullptr, &pixels, &pitch) == 0) {
            ScalePicture(layout, static_cast<std::uint8_t*>(pixels), pitch);
            SDL_UnlockTexture(PlatformDisplay.Texture);
        }
        const SDL_Rect where = {layout.X, layout.Y, layout.Width, layout.Height};
        SDL_RenderClear(PlatformDisplay.Renderer);
        SDL_RenderCopy(PlatformDisplay.Renderer, PlatformDisplay.Texture, nullptr, &where);
    } else {
        SDL_RenderClear(PlatformDisplay.Renderer);
    }
    if (PlatformDisplay.Paced) WaitForRefresh();
    SDL_RenderPresent(PlatformDisplay.Renderer);
}

bool PlatformReadPresentedPixels(std::uint32_t* pixels, int width, int height) {
    if (!PlatformDisplay.Renderer) return false;
    const SDL_Rect area = {0, 0, width, height};
    // The logical size would scale the rectangle; read in window pixels.
    int logicalW = 0, logicalH = 0;
    SDL_RenderGetLogicalSize(PlatformDisplay.Renderer, &logicalW, &logicalH);
    SDL_RenderSetLogicalSize(PlatformDisplay.Renderer, 0, 0);
    const bool ok = SDL_RenderReadPixels(PlatformDisplay.Renderer, &area, SDL_PIXELFORMAT_ARGB8888,
                                         pixels, width * 4) == 0;
    SDL_RenderSetLogicalSize(PlatformDisplay.Renderer, logicalW, logicalH);
    return ok || Fail("SDL read pixels");
}

bool PlatformNextDisplayEvent(DisplayEvent& event) {
    for (;;) {
        const int active = WindowActive();
        if (PlatformDisplay.Window && active != PlatformDisplay.ReportedActive) {
            PlatformDisplay.ReportedActive = active;
            event = {DisplayEventKind::Activate, active, DisplayKey::Other, false};
            return true;
        }
        SDL_Event e;
        if (!PlatformDisplay.VideoStarted || SDL_PollEvent(&e) == 0) return false;
        switch (e.type) {
        case SDL_QUIT:
            event = {DisplayEventKind::Close, 0, DisplayKey::Other, false};
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                event = {DisplayEventKind::Close, 0, DisplayKey::Other, false};
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                event = {DisplayEventKind::Focus,
                         e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? 1 : 0, DisplayKey::Other,
                         false};
                return true;
            }
            break; // visibility changes are reported at the top of the loop
        case SDL_KEYDOWN:
            event = {DisplayEventKind::KeyDown,
                     e.key.keysym.sym == SDLK_ESCAPE ? DisplayKeyEscape
                                                     : static_cast<int>(e.key.keysym.sym),
                     NamedKey(e.key.keysym.sym), (e.key.keysym.mod & KMOD_ALT) != 0};
            return true;
        case SDL_MOUSEWHEEL: {
            const int notches =
                e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (notches == 0) break;
            event = {DisplayEventKind::Wheel, notches, DisplayKey::Other, false};
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT || e.button.clicks != 2) break;
            event = {DisplayEventKind::DoubleClick, 0, DisplayKey::Other, false};
            return true;
        default:
            break;
        }
    }
}

void PlatformDestroyWindow() {
    PlatformUnlockTexture();
    DropScaledTexture();
    PlatformDisplay.Picture.clear();
    PlatformDisplay.Picture.shrink_to_fit();
    PlatformDisplay.Format = 0;
    PlatformDisplay.Layout = DisplayLayout{};
    if (PlatformDisplay.Renderer) SDL_DestroyRenderer(PlatformDisplay.Renderer);
    PlatformDisplay.Renderer = nullptr;
    if (PlatformDisplay.Window) SDL_DestroyWindow(PlatformDisplay.Window);
    PlatformDisplay.Window = nullptr;
    if (PlatformDisplay.VideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last subsystem gone: SDL's own state too (its D-Bus connection, its hints).
    if (PlatformDisplay.VideoStarted && SDL_WasInit(0) == 0) SDL_Quit();
    PlatformDisplay.VideoStarted = false;
    PlatformDisplay.ReportedActive = -1;
}

const char* PlatformDisplayError() {
    return PlatformDisplay.Error;
}

void PlatformMaskFloatExceptions() {
    fedisableexcept(FE_ALL_EXCEPT);
}

bool PlatformSetPictureSize(int width, int height) {
    if (!PlatformDisplay.Renderer) return false;
    PlatformDisplay.PictureWidth = width;
    PlatformDisplay.PictureHeight = height;
    PlatformDisplay.Layout.Valid = false;
    return true;
}

void PlatformSetInterleave(ScaleInterleave pattern) {
    if (pattern != PlatformDisplay.Interleave) PlatformDisplay.Layout.Valid = false;
    PlatformDisplay.Interleave = pattern;
}

void PlatformSetWindowTitle(const char* title) {
    if (PlatformDisplay.Window) SDL_SetWindowTitle(PlatformDisplay.Window, title);
}
