#pragma once

#include <memory>
#include <span>
#include <string>

#include "engine/core/Math.h"

struct SDL_Window;

namespace pc {

struct WindowSettings {
  std::string title = "Pebblecove";
  // Portrait, like the phone screens the game is laid out for; the player may resize it.
  int width = 540;
  int height = 960;
  // A size the player asked for must fit the screen; the default is left to the window system.
  bool mustFitScreen = false;
  // Adaptive vsync where the driver has it; off measures what a frame costs (--frame-stats)
  // instead of the display's refresh rate.
  bool vsync = true;
  // A depth buffer of 24 bits, for the scene drawn straight into the window at full resolution.
  // Without one a full-window copy onto the window is cheapest (the benchmark's floor).
  bool depthBuffer = true;
  // The window's icon as a PNG file's bytes; none leaves the window system's own.
  std::span<const unsigned char> iconPng;
};

// The game's SDL2 window with its OpenGL ES 3.0 context: resizable, high-DPI aware, F11 for
// fullscreen.
class Window {
 public:
  // nullptr and a one-line `error` when no display or no GLES 3 context can be had.
  static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Pixels of the framebuffer (larger than the window size on a high-DPI screen).
  Vec2 DrawableSize() const;
  void Swap();
  void ToggleFullscreen();
  bool Fullscreen() const { return fullscreen_; }
  // The display's refresh rate in Hz, 0 where it does not say.
  int RefreshRate() const;
  // Bits of the window's depth buffer, 0 without one.
  int DepthBits() const;
  // The swap waits for the display's refresh (vsync is on).
  bool Paced() const { return paced_; }
  SDL_Window* Handle() const { return window_; }

 private:
  Window() = default;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool fullscreen_ = false;
  bool paced_ = false;
};

}  // namespace pc
