#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/MeshCache.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/ShaderProgram.h"

namespace pc {

class Camera;
class MeshRenderer;

// The look of the world around the islands: sun, sky, sea and haze.
struct Environment {
  Vec3 towardsSun = glm::normalize(Vec3(-0.35f, 0.9f, -0.45f));
  Vec3 sunColor{0.62f, 0.58f, 0.52f};
  Vec3 ambientSky{0.52f, 0.58f, 0.66f};
  Vec3 ambientGround{0.42f, 0.38f, 0.34f};
  Vec3 skyTop{0.30f, 0.60f, 0.92f};
  Vec3 skyHorizon{0.80f, 0.91f, 0.98f};
  Color sea{0.13f, 0.58f, 0.78f, 1.0f};
  float seaLevel = -0.6f;
  // Haze starts this far from the camera and hides everything at the far distance.
  float fogStart = 70.0f;
  float fogEnd = 380.0f;
};

// Draws the world from the main camera: sky, sea, every active and enabled MeshRenderer, blob
// shadows, 3D labels, then the UI. Installed by the windowed runner only; needs a current
// OpenGL ES 3 context from Init on.
class Renderer : public EngineSystem {
 public:
  Renderer();
  ~Renderer() override;

  // Compiles the shaders and bakes the font. A missing font only warns (texts are not drawn);
  // a shader that does not build is fatal (false, with the reason in `error`).
  bool Init(std::string& error, const std::filesystem::path& fontFile = kDefaultFontPath);

  void OnDraw(World& world) override { Draw(world); }
  // Draws one frame into the current framebuffer, sized from Screen::Of(world).
  void Draw(World& world);

  // A line of text over a dimmed picture (the pause screen); empty for none.
  void SetOverlayText(std::string text) { overlayText_ = std::move(text); }
  Environment& GetEnvironment() { return environment_; }

 private:
  void DrawSky(const Mat4& viewProjection);
  void DrawScene(World& world, const Camera& camera, const Mat4& viewProjection);
  // Where a program takes the values that change for every shape drawn.
  struct DrawSlots {
    GLint model = -1;
    GLint normalMatrix = -1;
    GLint color = -1;
  };
  void DrawMesh(const DrawSlots& slots, MeshShape shape, const Mat4& model, const Color& color);
  void DrawShadows(const std::vector<MeshRenderer*>& renderers, const Mat4& viewProjection);
  void DrawOverlay(Vec2 screen);

  Environment environment_;
  FontAtlas font_;
  MeshCache meshes_;
  QuadBatch quads_;
  ShaderProgram sceneProgram_;  // the island's shapes, lit per vertex
  DrawSlots sceneSlots_;
  ShaderProgram seaProgram_;  // the sea, lit, swelling and hazed per pixel
  DrawSlots seaSlots_;
  ShaderProgram skyProgram_;
  GLuint emptyVertexArray_ = 0;
  std::string overlayText_;
  bool initialised_ = false;
};

}  // namespace pc
