#include "engine/app/Window.h"

#include <SDL.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/app/Platform.h"
#include "engine/core/Log.h"

namespace pc {
namespace {

// SDL falls back to drivers that show nothing when no display answers. A player would see
// the game run without a window, so those count as "no display" unless asked for by name
// (SDL_VIDEODRIVER=offscreen draws screenshots and tests without a display).
// The title bar and the task switcher show the game's own icon. A PNG that does not decode
// leaves the window system's icon and says so; the game plays on.
void SetIcon(SDL_Window* window, std::span<const unsigned char> png) {
#if defined(__EMSCRIPTEN__)
  // A page's canvas has no icon of its own (the page's are web/app's): the page is built
  // without the PNG decoder this would bring in.
  (void)window;
  (void)png;
#else
  if (png.empty()) return;
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height,
                                          &channels, 4);
  if (pixels == nullptr) {
    Log::Warning(std::string("the window's icon does not decode: ") + stbi_failure_reason());
    return;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
  if (surface != nullptr) {
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
  }
  stbi_image_free(pixels);
#endif
}

bool ShowsNothing(std::string_view driver) {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && driver == asked) return false;
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

constexpr const char* kNoDisplay =
    "cannot open a window: no display (run with --headless, or set DISPLAY)";

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
  // Probing for a window system that is not there only prints noise of its own.
  if (!DisplayMayExist()) {
    error = kNoDisplay;
    return nullptr;
  }
  PrepareGraphicsDriver();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver == nullptr || ShowsNothing(driver)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = kNoDisplay;
    return nullptr;
  }
  // The offscreen driver has no screen, only the largest picture it draws (kMaxWindowSide).
  SDL_Rect screen{};
  if (settings.mustFitScreen && std::string_view(SDL_GetCurrentVideoDriver()) != "offscreen" &&
      SDL_GetDisplayBounds(0, &screen) == 0 &&
      (settings.width > screen.w || settings.height > screen.h)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "--window takes WIDTHxHEIGHT up to the screen's " + std::to_string(screen.w) + "x" +
            std::to_string(screen.h) + " points, not " + std::to_string(settings.width) + "x" +
            std::to_string(settings.height);
    return nullptr;
  }
  std::unique_ptr<Window> window(new Window());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // A depth buffer: at the window's own resolution the scene is drawn straight into the window
  // (below it, offscreen with its own, see SceneTarget). A window that only ever takes the
  // offscreen picture goes without: the copy onto it is cheaper.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, settings.depthBuffer ? 24 : 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window->window_ =
      SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       settings.width, settings.height, flags);
  if (window->window_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SetIcon(window->window_, settings.iconPng);
  window->context_ = SDL_GL_CreateContext(window->window_);
  if (window->context_ == nullptr) {
    error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
    return nullptr;
  }
  // Adaptive vsync: a late frame shows at once instead of waiting a whole refresh.
  window->paced_ = settings.vsync && SDL_GL_SetSwapInterval(-1) == 0;
  if (!window->paced_) SDL_GL_SetSwapInterval(0);
  return window;
}

Window::~Window() {
  if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 Window::DrawableSize() const {
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window_, &width, &height);
  return {static_cast<float>(width), static_cast<float>(height)};
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

int Window::RefreshRate() const {
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
  return std::max(mode.refresh_rate, 0);
}

int Window::DepthBits() const {
  int bits = 0;
  if (SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &bits) != 0) return 0;
  return bits;
}

void Window::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

}  // namespace pc
