#pragma once

#include <GLES3/gl3.h>

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/ShaderProgram.h"

namespace pc {

// Collects flat quads (rounded rectangles, soft discs, glyphs) and draws them in one call.
// A quad lies in the plane through its centre spanned by two unit axes, so the same batch
// draws the UI (screen pixels), 3D labels facing the camera and blob shadows on the ground.
class QuadBatch {
 public:
  QuadBatch() = default;
  ~QuadBatch();
  QuadBatch(const QuadBatch&) = delete;
  QuadBatch& operator=(const QuadBatch&) = delete;

  // Needs a current GL context. Uploads the font atlas when it is loaded.
  bool Init(const FontAtlas& font, std::string& error);

  // Starts a batch drawn with `matrix` (positions to clip space).
  void Begin(const Mat4& matrix);
  // `radius` rounds the corners (half the smaller size makes a pill or a disc); `softness`
  // fades the edge over that distance. All lengths in the units of the positions.
  void AddRect(Vec3 centre, Vec3 right, Vec3 up, Vec2 halfSize, const Color& color,
               float radius = 0.0f, float softness = 0.0f);
  // Glyphs from FontAtlas::Layout, placed at `origin` and scaled by `scale` per pixel.
  void AddGlyphs(const std::vector<GlyphQuad>& glyphs, Vec3 origin, Vec3 right, Vec3 up,
                 float scale, const Color& color);
  // Until the next Begin, quads whose pixels lie behind the scene's depth (a depth texture,
  // sampled at window pixel * `uvPerPixel`) are not drawn: labels at the window's resolution
  // over a scene drawn below it.
  void TestSceneDepth(GLuint depthTexture, Vec2 uvPerPixel);
  void Flush();

 private:
  struct Vertex {
    Vec3 position{0.0f};
    Vec2 uv{0.0f};
    Vec4 color{1.0f};
    Vec2 local{0.0f};  // offset from the rectangle's centre
    Vec2 halfSize{0.0f};
    Vec3 shape{0.0f};  // corner radius, edge softness, 1 for a glyph
  };
  void AddQuad(const Vertex (&corners)[4]);

  ShaderProgram program_;
  GLint matrixUniform_ = -1;
  GLint depthLookupUniform_ = -1;
  GLuint sceneDepth_ = 0;
  Vec2 uvPerPixel_{0.0f};
  GLuint vertexArray_ = 0;
  GLuint buffer_ = 0;
  GLuint fontTexture_ = 0;
  Mat4 matrix_{1.0f};
  std::vector<Vertex> vertices_;
};

}  // namespace pc
