// What a frame asks of the GPU, counted without one: fragment shader runs and depth-passing
// samples per window pixel, draw calls and triangles, for the views a player sees on each
// island (the follow camera behind the character at the start, beside a pond, at the market and
// at the boat), and the frame's time against a floor that only clears a window and copies one
// full-window picture onto it at 1:1 by the cheapest path there is: a drawn rectangle onto a
// window without a depth buffer (its own, of the same size, timed in turns with the game's).
//
// The counts come from Mesa's Gallium HUD, which this program turns on for its counting windows
// (GALLIUM_HUD with a dump folder, the HUD itself not drawn). A driver without those counters
// (or --no-counters) still measures the times and says that the counts are unavailable. Times
// are taken in windows without the HUD, so the counting costs them nothing.
//
//   frame_cost [--sizes 540x960,1080x1920] [--islands 1,2,3,4,5] [--frames 61]
//              [--json FILE] [--screenshots DIR] [--no-counters] [--depth-probe]
//
// Run it under a virtual X server with SDL's x11 driver, pinned to two cores (bench/README.md).
#include <GLES3/gl3.h>
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/GameSession.h"
#include "engine/app/Platform.h"
#include "engine/app/Window.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneTarget.h"
#include "engine/render/Screenshot.h"
#include "engine/render/ShaderProgram.h"
#include "engine/save/SaveStore.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextLabel3D.h"
#include "game/GameComponents.h"
#include "game/gameplay/areas/BoatArea.h"
#include "game/gameplay/areas/FishPondArea.h"
#include "game/gameplay/areas/ShopArea.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The counters asked of the HUD, in the order the table prints them.
const std::vector<std::string> kCounters = {"ps-invocations", "samples-passed",
                                            "primitives-generated"};

// Draw calls and the triangles they send, counted here for every driver: this program's own
// definitions of the GL draw entry points stand in front of the library's for the engine's
// calls (the engine is linked in statically) and hand each call on unchanged.
struct DrawCount {
  long long calls = 0;
  long long triangles = 0;
};
DrawCount gDraws;

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

long long TrianglesOf(GLenum mode, GLsizei count) {
  switch (mode) {
    case GL_TRIANGLES:
      return count / 3;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
      return count > 2 ? count - 2 : 0;
    default:
      return 0;
  }
}

// Frames the game runs after boot before anything is drawn, and after the character is put at
// a pose: the follow camera eases in at 6 per second, so two seconds leave no visible lag.
constexpr int kBootFrames = 30;
constexpr int kSettleFrames = 120;
// Frames drawn per view in a counting window. The HUD hands its numbers a frame or two late;
// the median of this many identical frames is the view's own.
constexpr int kCountFrames = 16;
constexpr int kTimeWarmUp = 3;
// How far short of an area the character stands: outside its trigger, so nothing starts.
constexpr float kStandBack = 5.0f;

struct Size {
  int width = 0;
  int height = 0;
  std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

struct Args {
  std::vector<Size> sizes = {{540, 960}, {1080, 1920}};
  std::vector<int> islands = {1, 2, 3, 4, 5};
  int frames = 61;
  std::optional<fs::path> json;
  std::optional<fs::path> screenshots;
  bool counters = true;
  bool depthProbe = false;
};

std::optional<Args> ParseArgs(int argc, char** argv) {
  Args args;
  auto splitInts = [](const std::string& text, char sep) {
    std::vector<int> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, sep)) out.push_back(std::atoi(part.c_str()));
    return out;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--sizes") {
      args.sizes.clear();
      std::stringstream in(next());
      std::string part;
      while (std::getline(in, part, ',')) {
        const auto wh = splitInts(part, 'x');
        if (wh.size() != 2 || wh[0] <= 0 || wh[1] <= 0) return std::nullopt;
        args.sizes.push_back({wh[0], wh[1]});
      }
    } else if (a == "--islands") {
      args.islands = splitInts(next(), ',');
      for (int n : args.islands) {
        if (n < 1 || n > 5) return std::nullopt;
      }
    } else if (a == "--frames") {
      args.frames = std::atoi(next().c_str());
      if (args.frames < 1) return std::nullopt;
    } else if (a == "--json") {
      args.json = next();
    } else if (a == "--screenshots") {
      args.screenshots = next();
    } else if (a == "--no-counters") {
      args.counters = false;
    } else if (a == "--depth-probe") {
      args.depthProbe = true;
    } else {
      return std::nullopt;
    }
  }
  if (args.sizes.empty() || args.islands.empty()) return std::nullopt;
  return args;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// One GL window with its own context and the renderer built in it. The HUD reads its settings
// when a context is made, so a counting window is opened with them set and a timing window
// without.
struct Surface {
  Size size;
  bool counting = false;
  fs::path dumpDir;
  std::unique_ptr<pc::Window> window;
  SDL_GLContext context = nullptr;
  std::unique_ptr<pc::Renderer> renderer;
  // In the game's window: the depth probe's target, and the floor the counting windows count.
  std::unique_ptr<pc::SceneTarget> floorPicture = std::make_unique<pc::SceneTarget>();
  // The timed floor's own window, without a depth buffer, and its picture.
  std::unique_ptr<pc::Window> floorWindow;
  SDL_GLContext floorContext = nullptr;
  std::unique_ptr<pc::SceneTarget> floorWindowPicture;
  int swaps = 0;

  void MakeCurrent() const { SDL_GL_MakeCurrent(window->Handle(), context); }
  void MakeFloorCurrent() const { SDL_GL_MakeCurrent(floorWindow->Handle(), floorContext); }
};

// A full-window picture, filled once, in the current context.
bool MakeFloorPicture(pc::SceneTarget& picture, Size size, std::string& error) {
  if (!picture.Init(error) || !picture.Bind(size.width, size.height)) {
    if (error.empty()) error = "cannot make the floor's full-window picture";
    return false;
  }
  glViewport(0, 0, size.width, size.height);
  glClearColor(0.3f, 0.6f, 0.8f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

std::unique_ptr<Surface> OpenSurface(Size size, bool counting, const fs::path& dumpDir,
                                     std::string& error) {
  auto s = std::make_unique<Surface>();
  s->size = size;
  s->counting = counting;
  if (counting) {
    s->dumpDir = dumpDir;
    fs::remove_all(dumpDir);
    fs::create_directories(dumpDir);
    std::string list;
    for (const std::string& c : kCounters) list += (list.empty() ? "" : ",") + c;
    setenv("GALLIUM_HUD", list.c_str(), 1);
    setenv("GALLIUM_HUD_DUMP_DIR", dumpDir.c_str(), 1);
    setenv("GALLIUM_HUD_VISIBLE", "false", 1);
    // A number for every frame rather than an average over half a second.
    setenv("GALLIUM_HUD_PERIOD", "0", 1);
  } else {
    unsetenv("GALLIUM_HUD");
    unsetenv("GALLIUM_HUD_DUMP_DIR");
  }
  s->window = pc::Window::Open(pc::WindowSettings{.title = "frame cost",
                                                  .width = size.width,
                                                  .height = size.height,
                                                  .vsync = false},
                               error);
  unsetenv("GALLIUM_HUD");
  unsetenv("GALLIUM_HUD_DUMP_DIR");
  if (!s->window) return nullptr;
  s->context = SDL_GL_GetCurrentContext();
  const pc::Vec2 drawable = s->window->DrawableSize();
  if (static_cast<int>(drawable.x) != size.width || static_cast<int>(drawable.y) != size.height) {
    error = "the window is " + std::to_string(static_cast<int>(drawable.x)) + "x" +
            std::to_string(static_cast<int>(drawable.y)) + ", not " + size.Name() +
            " (a larger virtual screen is needed)";
    return nullptr;
  }
  s->renderer = std::make_unique<pc::Renderer>();
  if (!s->renderer->Init(error)) return nullptr;
  s->renderer->SetRenderScale(1.0f);
  if (!MakeFloorPicture(*s->floorPicture, size, error)) return nullptr;
  if (counting) return s;
  s->floorWindow = pc::Window::Open(pc::WindowSettings{.title = "frame cost floor",
                                                       .width = size.width,
                                                       .height = size.height,
                                                       .vsync = false,
                                                       .depthBuffer = false,
                                                       .iconPng = {}},
                                    error);
  if (!s->floorWindow) return nullptr;
  s->floorContext = SDL_GL_GetCurrentContext();
  if (s->floorWindow->DepthBits() != 0 || s->floorWindow->DrawableSize() != drawable) {
    error = "cannot open the floor's window without a depth buffer at " + size.Name();
    return nullptr;
  }
  s->floorWindowPicture = std::make_unique<pc::SceneTarget>();
  if (!MakeFloorPicture(*s->floorWindowPicture, size, error)) return nullptr;
  s->MakeCurrent();
  return s;
}

// The floor frame in the current context: clear the window, draw the picture onto it at 1:1.
void DrawFloor(Size size, const pc::SceneTarget& picture) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, size.width, size.height);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  picture.ScaleUpOnto(size.width, size.height);
}
void DrawFloor(Surface& s) { DrawFloor(s.size, *s.floorPicture); }

// A stretch of frames in a counting window, numbered by swaps.
struct Segment {
  int begin = 0;
  int end = 0;
};

struct ViewResult {
  int island = 0;
  std::string pose;
  Size size;
  double gameMs = 0.0;
  double floorMs = 0.0;
  DrawCount draws;       // of one game frame
  DrawCount floorDraws;  // of one floor frame
  Segment gameFrames;
  Segment floorFrames;
  // Filled from the HUD's files, when there are counts.
  std::vector<std::optional<double>> game;   // per counter, per frame
  std::vector<std::optional<double>> floor;  // per counter, per frame
};

// The HUD's file for a counter (named with underscores for its dashes): one number per frame,
// in swap order.
std::optional<std::vector<double>> ReadDump(const fs::path& dir, const std::string& counter) {
  std::string file = counter;
  std::replace(file.begin(), file.end(), '-', '_');
  std::ifstream in(dir / file);
  if (!in) return std::nullopt;
  std::vector<double> values;
  double v = 0.0;
  while (in >> v) values.push_back(v);
  if (values.empty()) return std::nullopt;
  return values;
}

std::optional<double> SegmentValue(const std::vector<double>& values, Segment seg) {
  // The first swap starts the HUD's clock and writes nothing: line k is frame k + 1.
  std::vector<double> in;
  for (int f = seg.begin; f < seg.end; ++f) {
    const int line = f - 1;
    if (line >= 0 && line < static_cast<int>(values.size())) in.push_back(values[line]);
  }
  if (in.size() < static_cast<size_t>(seg.end - seg.begin) / 2) return std::nullopt;
  return Median(in);
}

// Puts the character kStandBack units short of `at` on the way from `start`, on the ground it
// started on, and lets the game run until the follow camera has settled behind it.
void PlaceCharacter(pc::GameSession& session, pc::Vec3 start, std::optional<pc::Vec3> at) {
  pc::World& world = session.GetWorld();
  if (pc::SceneObject* player = world.FindWithTag("Player"); player != nullptr && at) {
    pc::Vec3 toward = start - *at;
    toward.y = 0.0f;
    const float length = glm::length(toward);
    toward = length > 1e-3f ? toward / length : pc::Vec3(0.0f, 0.0f, -1.0f);
    const pc::Vec3 spot = *at + toward * std::min(kStandBack, length);
    // On the area's own ground: a pond on a plateau is looked at from the plateau's top.
    player->GetTransform().SetPosition(pc::Vec3(spot.x, std::max(start.y, at->y) + 0.2f, spot.z));
  }
  for (int i = 0; i < kSettleFrames; ++i) session.Frame();
}

// The middle of the first area of a kind on the island (the lowest, which is not on a plateau).
template <typename T>
std::optional<pc::Vec3> AreaSpot(pc::SceneObject* level, bool parent) {
  if (level == nullptr) return std::nullopt;
  std::optional<pc::Vec3> best;
  for (T* area : level->GetComponentsInChildren<T>(true)) {
    const pc::SceneObject& o =
        parent && area->Object().Parent() != nullptr ? *area->Object().Parent() : area->Object();
    const pc::Vec3 p = o.GetTransform().Position();
    if (!best || p.y < best->y - 0.5f) best = p;
  }
  return best;
}

std::unique_ptr<pc::GameSession> BootIsland(int island, const fs::path& saveDir,
                                            std::string& error) {
  fs::remove_all(saveDir);
  {
    auto save = pc::SaveStore::Open(saveDir, &error);
    if (!save) return nullptr;
    // A returning player on island N: no first-run camera flight.
    save->SetBool("IsFirstEnterGame", true);
    save->SetInt("CurrentLevelIndex", island - 1);
  }
  pc::Options options;
  options.headless = true;
  options.contentDir = PEBBLECOVE_CONTENT_DIR;
  options.saveDir = saveDir;
  auto session = pc::GameSession::Create(options, Pebblecove::MakeGameHooks(), error);
  if (!session || !session->Boot()) {
    if (error.empty()) error = "the game did not boot on island " + std::to_string(island);
    return nullptr;
  }
  for (int i = 0; i < kBootFrames; ++i) session->Frame();
  return session;
}

double DrawTimed(const std::function<void()>& draw) {
  const auto t0 = Clock::now();
  draw();
  glFinish();  // the frame is drawn, not only queued
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The depth probe: two window-sized quads at two depths, drawn near first then far first, with
// the depth test on. What the HUD counts for each order says whether fragments that fail the
// depth test are counted as shader runs.
const char* kProbeVertex = R"(#version 300 es
uniform float uDepth;
void main() {
  vec2 c = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  gl_Position = vec4(c, uDepth, 1.0);
}
)";
const char* kProbeFragment = R"(#version 300 es
precision highp float;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

int RunDepthProbe(const Args& args, const fs::path& scratch) {
  const Size size = args.sizes.front();
  std::string error;
  auto s = OpenSurface(size, true, scratch / "probe", error);
  if (!s) {
    std::cerr << "frame_cost: " << error << "\n";
    return 1;
  }
  auto program = std::make_unique<pc::ShaderProgram>();
  if (!program->Build("probe", kProbeVertex, kProbeFragment, error)) {
    std::cerr << "frame_cost: " << error << "\n";
    return 1;
  }
  // The probe draws into the floor's picture, which has a depth buffer.
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  const struct {
    const char* name;
    std::vector<float> depths;
  } orders[] = {{"near quad only", {-0.5f}},
                {"near then far", {-0.5f, 0.5f}},
                {"far then near", {0.5f, -0.5f}}};
  std::vector<Segment> segments;
  for (const auto& order : orders) {
    Segment seg{s->swaps, 0};
    for (int f = 0; f < kCountFrames; ++f) {
      s->floorPicture->Bind(size.width, size.height);
      glViewport(0, 0, size.width, size.height);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LESS);
      glDepthMask(GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      program->Use();
      glBindVertexArray(vao);
      for (float d : order.depths) {
        glUniform1f(program->Uniform("uDepth"), d);
        glUniform4f(program->Uniform("uColor"), d < 0.0f ? 1.0f : 0.0f, 0.5f, 0.5f, 1.0f);
        glDrawArrays(GL_TRIANGLES, 0, 3);
      }
      glDisable(GL_DEPTH_TEST);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glFinish();
      s->window->Swap();
      ++s->swaps;
    }
    seg.end = s->swaps;
    segments.push_back(seg);
  }
  // And the copy alone.
  Segment copy{s->swaps, 0};
  for (int f = 0; f < kCountFrames; ++f) {
    DrawFloor(*s);
    glFinish();
    s->window->Swap();
    ++s->swaps;
  }
  copy.end = s->swaps;
  glDeleteVertexArrays(1, &vao);

  // The game's own layers: the first island's start drawn whole, without its UI canvases, and
  // without the 3D labels too; what each step takes away is that layer's share.
  const char* layerNames[] = {"game frame, island 1 start", "  without the UI canvases",
                              "  and without the 3D labels"};
  std::vector<Segment> layers;
  {
    auto session = BootIsland(1, scratch / "save", error);
    if (!session) {
      std::cerr << "frame_cost: " << error << "\n";
      return 1;
    }
    pc::World& world = session->GetWorld();
    pc::Screen::Of(world).SetSize(pc::Vec2(size.width, size.height));
    for (int layer = 0; layer < 3; ++layer) {
      if (layer == 1) {
        for (pc::Canvas* c : world.FindComponents<pc::Canvas>()) c->SetEnabled(false);
      }
      if (layer == 2) {
        for (pc::TextLabel3D* l : world.FindComponents<pc::TextLabel3D>()) l->SetEnabled(false);
      }
      Segment seg{s->swaps, 0};
      for (int f = 0; f < kCountFrames; ++f, ++s->swaps) {
        s->renderer->Draw(world);
        glFinish();
        s->window->Swap();
      }
      seg.end = s->swaps;
      layers.push_back(seg);
    }
    s->renderer.reset();
  }
  program.reset();
  s->renderer.reset();
  s->floorPicture.reset();
  s.reset();  // the HUD writes out its files as the context goes
  const double pixels = static_cast<double>(size.width) * size.height;
  std::cout << "depth probe at " << size.Name() << " (per window pixel; each quad covers it)\n";
  auto print = [&](const char* name, Segment seg) {
    std::cout << "  " << name << ":";
    for (const std::string& c : {std::string("ps-invocations"), std::string("samples-passed")}) {
      const auto values = ReadDump(scratch / "probe", c);
      const auto v = values ? SegmentValue(*values, seg) : std::nullopt;
      char buf[64];
      if (v) {
        std::snprintf(buf, sizeof buf, " %s %.3f", c.c_str(), *v / pixels);
      } else {
        std::snprintf(buf, sizeof buf, " %s unavailable", c.c_str());
      }
      std::cout << buf;
    }
    std::cout << "\n";
  };
  for (size_t i = 0; i < segments.size(); ++i) print(orders[i].name, segments[i]);
  print("clear + 1:1 copy (the floor)", copy);
  for (size_t i = 0; i < layers.size(); ++i) print(layerNames[i], layers[i]);
  return 0;
}

// The scene's render scale the game itself would settle at on this surface: its own control,
// fed the times of whole frames (the game's step and the drawing) at the 60 Hz budget.
float AdaptedScale(Surface& s, pc::GameSession& session) {
  pc::RenderScaleControl control;
  for (int i = 0; i < 15 * 12; ++i) {
    s.renderer->SetRenderScale(control.Scale());
    const auto t0 = Clock::now();
    session.Frame();
    s.renderer->Draw(session.GetWorld());
    glFinish();
    control.AddFrame(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  s.renderer->SetRenderScale(1.0f);
  return control.Scale();
}

}  // namespace

extern "C" {
void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  static const auto next = Next<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
  ++gDraws.calls;
  gDraws.triangles += TrianglesOf(mode, count);
  next(mode, first, count);
}
void glDrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances) {
  static const auto next =
      Next<void (*)(GLenum, GLint, GLsizei, GLsizei)>("glDrawArraysInstanced");
  ++gDraws.calls;
  gDraws.triangles += TrianglesOf(mode, count) * instances;
  next(mode, first, count, instances);
}
void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  static const auto next = Next<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
  ++gDraws.calls;
  gDraws.triangles += TrianglesOf(mode, count);
  next(mode, count, type, indices);
}
void glDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices,
                             GLsizei instances) {
  static const auto next = Next<void (*)(GLenum, GLsizei, GLenum, const void*, GLsizei)>(
      "glDrawElementsInstanced");
  ++gDraws.calls;
  gDraws.triangles += TrianglesOf(mode, count) * instances;
  next(mode, count, type, indices, instances);
}
}

int main(int argc, char** argv) {
  const auto parsed = ParseArgs(argc, argv);
  if (!parsed) {
    std::cerr << "usage: frame_cost [--sizes WxH,...] [--islands 1,...,5] [--frames N] "
                 "[--json FILE] [--screenshots DIR] [--no-counters] [--depth-probe]\n";
    return 2;
  }
  const Args& args = *parsed;
  const fs::path scratch = fs::temp_directory_path() / ("pebblecove-frame-cost-" +
                                                        std::to_string(getpid()));
  fs::create_directories(scratch);
  if (args.depthProbe) {
    pc::PrepareGraphicsDriver();
    const int rc = RunDepthProbe(args, scratch);
    fs::remove_all(scratch);
    return rc;
  }
  if (args.screenshots) fs::create_directories(*args.screenshots);

  // The software renderer's threads as the game sets them before its first window.
  pc::PrepareGraphicsDriver();
  std::string error;
  std::vector<std::unique_ptr<Surface>> surfaces;
  for (const Size& size : args.sizes) {
    for (bool counting : {true, false}) {
      if (counting && !args.counters) continue;
      auto s = OpenSurface(size, counting, scratch / ("hud-" + size.Name()), error);
      if (!s) {
        std::cerr << "frame_cost: " << error << "\n";
        return 1;
      }
      surfaces.push_back(std::move(s));
    }
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string videoDriver = driver != nullptr ? driver : "?";
  const auto* glRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string glName = glRenderer != nullptr ? glRenderer : "?";

  std::vector<ViewResult> views;
  std::vector<std::pair<std::string, float>> adapted;
  for (int island : args.islands) {
    auto session = BootIsland(island, scratch / "save", error);
    if (!session) {
      std::cerr << "frame_cost: " << error << "\n";
      return 1;
    }
    pc::World& world = session->GetWorld();
    pc::SceneObject* player = world.FindWithTag("Player");
    const pc::Vec3 start = player != nullptr ? player->GetTransform().Position() : pc::Vec3(0.0f);
    pc::SceneObject* level = world.FindByPath("Levels/Level" + std::to_string(island - 1));
    using namespace Pebblecove::GameLogic;
    const std::vector<std::pair<std::string, std::optional<pc::Vec3>>> poses = {
        {"start", std::nullopt},
        {"pond", AreaSpot<FishPondArea>(level, false)},
        {"market", AreaSpot<ShopArea>(level, true)},
        {"boat", AreaSpot<BoatArea>(level, true)}};
    for (const auto& [pose, spot] : poses) {
      PlaceCharacter(*session, start, spot);
      for (auto& s : surfaces) {
        s->MakeCurrent();
        pc::Screen::Of(world).SetSize(pc::Vec2(s->size.width, s->size.height));
        ViewResult* view = nullptr;
        for (ViewResult& v : views) {
          if (v.island == island && v.pose == pose && v.size.Name() == s->size.Name()) view = &v;
        }
        if (view == nullptr) {
          views.push_back(ViewResult{.island = island, .pose = pose, .size = s->size});
          view = &views.back();
        }
        if (s->counting) {
          view->gameFrames.begin = s->swaps;
          for (int f = 0; f < kCountFrames; ++f, ++s->swaps) {
            s->renderer->Draw(world);
            glFinish();
            s->window->Swap();
          }
          view->gameFrames.end = view->floorFrames.begin = s->swaps;
          for (int f = 0; f < kCountFrames; ++f, ++s->swaps) {
            DrawFloor(*s);
            glFinish();
            s->window->Swap();
          }
          view->floorFrames.end = s->swaps;
          continue;
        }
        // Timed: the game's frame and the floor in turns, so both see the same machine.
        std::vector<double> game;
        std::vector<double> floor;
        for (int f = 0; f < kTimeWarmUp + args.frames; ++f) {
          const DrawCount before = gDraws;
          const double g = DrawTimed([&] { s->renderer->Draw(world); });
          view->draws = {gDraws.calls - before.calls, gDraws.triangles - before.triangles};
          if (f == 0 && args.screenshots) {
            const pc::Image image = pc::ReadFramebuffer(s->size.width, s->size.height);
            const fs::path file = *args.screenshots / ("island" + std::to_string(island) + "_" +
                                                       pose + "_" + s->size.Name() + ".png");
            if (!pc::WritePng(image, file, error)) std::cerr << "frame_cost: " << error << "\n";
          }
          s->window->Swap();
          s->MakeFloorCurrent();
          const DrawCount beforeFloor = gDraws;
          const double fl = DrawTimed([&] { DrawFloor(s->size, *s->floorWindowPicture); });
          view->floorDraws = {gDraws.calls - beforeFloor.calls,
                              gDraws.triangles - beforeFloor.triangles};
          s->floorWindow->Swap();
          s->MakeCurrent();
          if (f >= kTimeWarmUp) {
            game.push_back(g);
            floor.push_back(fl);
          }
        }
        view->gameMs = Median(game);
        view->floorMs = Median(floor);
      }
    }
    // What the game's own control makes of these sizes, from the start of the first island.
    if (island == args.islands.front()) {
      for (auto& s : surfaces) {
        if (s->counting) continue;
        s->MakeCurrent();
        pc::Screen::Of(world).SetSize(pc::Vec2(s->size.width, s->size.height));
        adapted.emplace_back(s->size.Name(), AdaptedScale(*s, *session));
      }
    }
    for (auto& s : surfaces) {
      s->MakeCurrent();
    }
    session.reset();
  }
  // The HUD writes out its files as each context goes.
  std::vector<std::pair<Size, fs::path>> dumps;
  for (auto& s : surfaces) {
    s->MakeCurrent();
    if (s->counting) dumps.emplace_back(s->size, s->dumpDir);
    s->renderer.reset();
    s->floorPicture.reset();
    if (s->floorWindow) {
      s->MakeFloorCurrent();
      s->floorWindowPicture.reset();
      s->floorWindow.reset();
    }
    s->window.reset();
  }
  bool counts = false;
  for (ViewResult& v : views) {
    v.game.assign(kCounters.size(), std::nullopt);
    v.floor.assign(kCounters.size(), std::nullopt);
    for (const auto& [size, dir] : dumps) {
      if (size.Name() != v.size.Name()) continue;
      for (size_t c = 0; c < kCounters.size(); ++c) {
        if (const auto values = ReadDump(dir, kCounters[c])) {
          v.game[c] = SegmentValue(*values, v.gameFrames);
          v.floor[c] = SegmentValue(*values, v.floorFrames);
          counts = counts || v.game[c].has_value();
        }
      }
    }
  }
  fs::remove_all(scratch);

  // The table.
  const char* lpThreads = std::getenv("LP_NUM_THREADS");
  std::cout << "frame cost on " << glName << " (LP_NUM_THREADS "
            << (lpThreads != nullptr ? lpThreads : "unset") << "), SDL video driver " << videoDriver
            << ", render scale 1, game frame = Renderer::Draw + glFinish, floor = clear + 1:1 copy"
            << "\n";
  if (!counts) {
    std::cout << "counts unavailable: "
              << (args.counters ? "the driver wrote no Gallium HUD counters"
                                : "counters turned off (--no-counters)")
              << "\n";
  }
  for (const auto& [size, scale] : adapted) {
    std::printf("the game's own render scale at %s settles at %.2f\n", size.c_str(), scale);
  }
  std::printf("%-7s %-7s %-10s %9s %9s %6s %9s %8s %8s %7s\n", "island", "pose", "size",
              "ps/pixel", "pass/px", "draws", "triangles", "game ms", "floor ms", "ratio");
  auto cell = [](const std::optional<double>& v, double div, const char* fmt) {
    char buf[32];
    if (v) {
      std::snprintf(buf, sizeof buf, fmt, *v / div);
    } else {
      std::snprintf(buf, sizeof buf, "%s", "n/a");
    }
    return std::string(buf);
  };
  nlohmann::json out;
  out["driver"] = glName;
  out["videoDriver"] = videoDriver;
  out["softwareDrawingThreads"] = lpThreads != nullptr ? lpThreads : "";
  out["renderScale"] = 1.0;
  out["countsAvailable"] = counts;
  out["adaptedRenderScale"] = nlohmann::json::object();
  for (const auto& [size, scale] : adapted) out["adaptedRenderScale"][size] = scale;
  out["views"] = nlohmann::json::array();
  for (const ViewResult& v : views) {
    const double pixels = static_cast<double>(v.size.width) * v.size.height;
    const double ratio = v.floorMs > 0.0 ? v.gameMs / v.floorMs : 0.0;
    std::printf("%-7d %-7s %-10s %9s %9s %6s %9s %8.2f %8.2f %6.1fx\n", v.island, v.pose.c_str(),
                v.size.Name().c_str(), cell(v.game[0], pixels, "%.2f").c_str(),
                cell(v.game[1], pixels, "%.2f").c_str(), std::to_string(v.draws.calls).c_str(),
                std::to_string(v.draws.triangles).c_str(), v.gameMs, v.floorMs, ratio);
    nlohmann::json j;
    j["island"] = v.island;
    j["pose"] = v.pose;
    j["width"] = v.size.width;
    j["height"] = v.size.height;
    j["gameMs"] = v.gameMs;
    j["floorMs"] = v.floorMs;
    j["gameOverFloor"] = ratio;
    j["drawCalls"] = v.draws.calls;
    j["triangles"] = v.draws.triangles;
    j["floorDrawCalls"] = v.floorDraws.calls;
    for (size_t c = 0; c < kCounters.size(); ++c) {
      j["game"][kCounters[c]] = v.game[c] ? nlohmann::json(*v.game[c]) : nlohmann::json();
      j["floor"][kCounters[c]] = v.floor[c] ? nlohmann::json(*v.floor[c]) : nlohmann::json();
    }
    j["psPerPixel"] = v.game[0] ? nlohmann::json(*v.game[0] / pixels) : nlohmann::json();
    j["samplesPassedPerPixel"] = v.game[1] ? nlohmann::json(*v.game[1] / pixels) : nlohmann::json();
    out["views"].push_back(j);
  }
  if (args.json) {
    std::ofstream file(*args.json);
    file << out.dump(2) << "\n";
    if (!file) {
      std::cerr << "frame_cost: cannot write " << args.json->string() << "\n";
      return 1;
    }
  }
  return 0;
}
