// display.cpp - SDL2 window, renderer and streaming texture of the presentation.
#include "platform/display.h"

#include <SDL.h>
#include <fenv.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"

#include "platform/sharedlibs.h"

PlatformDisplayRecord PlatformDisplay = {
    false, nullptr, nullptr, nullptr, false, -1, DisplayFit::Aspect, {0}};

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

} // namespace

bool PlatformCreateWindow(const char* title, bool windowed, int width, int height) {
    PlatformDisplay.ReportedActive = -1;
    if (!PlatformDisplay.VideoStarted) {
        // The X11 window class, read when the video subsystem makes windows, so set before
        // it starts: SDL 2.26 reads it from the environment variable, later versions from
        // the hint of the same name.
        SDL_setenv("SDL_VIDEO_X11_WMCLASS", "dxunit", 1);
        SDL_SetHint("SDL_VIDEO_X11_WMCLASS", "dxunit");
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
    KeepLoadedLibraries();
    // The picture keeps its aspect inside the window: black bars, nearest-neighbour.
    if (SDL_RenderSetLogicalSize(PlatformDisplay.Renderer, width, height) != 0)
        return Fail("SDL logical size");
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
    if (PlatformDisplay.Texture) {
        SDL_DestroyTexture(PlatformDisplay.Texture);
        PlatformDisplay.Texture = nullptr;
    }
    PlatformDisplay.Texture = SDL_CreateTexture(PlatformDisplay.Renderer, format,
                                                SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!PlatformDisplay.Texture) return Fail("SDL texture");
    // The alpha byte of ARGB8888 is the engine's depth, never shown: no blending.
    SDL_SetTextureBlendMode(PlatformDisplay.Texture, SDL_BLENDMODE_NONE);
    int bpp;
    Uint32 r, g, b, a;
    if (SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a) != SDL_TRUE)
        return Fail("SDL pixel format");
    maskUnion = r | g | b;
    return true;
}

bool PlatformLockTexture(void*& pixels, int& pitch) {
    if (!PlatformDisplay.Texture || PlatformDisplay.Locked) return false;
    if (SDL_LockTexture(PlatformDisplay.Texture, nullptr, &pixels, &pitch) != 0)
        return Fail("SDL lock");
    PlatformDisplay.Locked = true;
    return true;
}

void PlatformUnlockTexture() {
    if (!PlatformDisplay.Texture || !PlatformDisplay.Locked) return;
    SDL_UnlockTexture(PlatformDisplay.Texture);
    PlatformDisplay.Locked = false;
}

void PlatformPresentTexture() {
    if (!PlatformDisplay.Renderer || !PlatformDisplay.Texture) return;
    SDL_RenderSetIntegerScale(PlatformDisplay.Renderer,
                              PlatformDisplay.Fit == DisplayFit::Integer ? SDL_TRUE : SDL_FALSE);
    SDL_SetRenderDrawColor(PlatformDisplay.Renderer, 0, 0, 0, 255);
    SDL_RenderClear(PlatformDisplay.Renderer);
    SDL_RenderCopy(PlatformDisplay.Renderer, PlatformDisplay.Texture, nullptr, nullptr);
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
            break; // visibility changes are reported at the top of the loop
        case SDL_KEYDOWN:
            event = {DisplayEventKind::KeyDown,
                     e.key.keysym.sym == SDLK_ESCAPE ? DisplayKeyEscape
                                                     : static_cast<int>(e.key.keysym.sym),
                     NamedKey(e.key.keysym.sym), (e.key.keysym.mod & KMOD_ALT) != 0};
            return true;
        default:
            break;
        }
    }
}

void PlatformDestroyWindow() {
    PlatformUnlockTexture();
    if (PlatformDisplay.Texture) SDL_DestroyTexture(PlatformDisplay.Texture);
    PlatformDisplay.Texture = nullptr;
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
    if (SDL_RenderSetLogicalSize(PlatformDisplay.Renderer, width, height) != 0)
        return Fail("SDL logical size");
    return true;
}

void PlatformSetWindowTitle(const char* title) {
    if (PlatformDisplay.Window) SDL_SetWindowTitle(PlatformDisplay.Window, title);
}
