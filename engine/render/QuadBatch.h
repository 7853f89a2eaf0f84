#pragma once

#include <GLES3/gl3.h>

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/IconAtlas.h"
#include "engine/render/ShaderProgram.h"

namespace pc {

// Collects flat quads (rounded rectangles, soft discs, glyphs, the dark rims of glyphs, icons) and
// draws them in the order they came. A quad lies in the plane through its centre spanned by
// two unit axes, so the same batch draws the UI (screen pixels), 3D labels facing the camera
// and blob shadows on the ground.
//
// Each kind of quad has its own small program, and a run of quads of one kind goes out as one
// call: a software renderer runs every line of a shader for every pixel, whichever branch the
// pixel takes, so a rectangle must not pay for a glyph's texture reads, nor a glyph for a
// rectangle's corner distance. A quad joins the last run of its kind even when quads of other
// kinds came between, as long as it overlaps none of them on the screen: blending only orders
// quads that share pixels, so the picture is the same and a panel of texts with rims, icons and
// badges takes one call per kind rather than one per text.
class QuadBatch {
 public:
  QuadBatch() = default;
  ~QuadBatch();
  QuadBatch(const QuadBatch&) = delete;
  QuadBatch& operator=(const QuadBatch&) = delete;

  // Needs a current GL context. Uploads the font atlas when it is loaded, and the icons.
  bool Init(const FontAtlas& font, std::string& error);

  // Starts a batch whose quads are placed by `matrix` (positions to clip space).
  void Begin(const Mat4& matrix);
  // The quads added from now on are placed by `matrix`, in the same batch: 3D labels and the
  // UI go out in the same calls. `onTop` puts them on the near plane, in front of whatever
  // depth the scene left (the UI over labels that test against it).
  void Place(const Mat4& matrix, bool onTop);
  // `radius` rounds the corners (half the smaller size makes a pill or a disc); `softness`
  // fades the edge over that distance. All lengths in the units of the positions.
  void AddRect(Vec3 centre, Vec3 right, Vec3 up, Vec2 halfSize, const Color& color,
               float radius = 0.0f, float softness = 0.0f);
  // Glyphs from FontAtlas::Layout, placed at `origin` and scaled by `scale` per pixel.
  void AddGlyphs(const std::vector<GlyphQuad>& glyphs, Vec3 origin, Vec3 right, Vec3 up,
                 float scale, const Color& color);
  // The dark rims of those glyphs, as the atlas baked them, in `color` (its alpha fades the
  // baked rim). Drawn before the glyphs themselves, so that a rim never covers a
  // neighbouring letter.
  void AddGlyphRims(const std::vector<GlyphQuad>& glyphs, Vec3 origin, Vec3 right, Vec3 up,
                    float scale, const Color& color);
  // An icon filling the square of `halfSize` about `centre`, in its own colours times `tint`.
  void AddIcon(Icon icon, Vec3 centre, Vec3 right, Vec3 up, float halfSize, const Color& tint);
  // Until the next Begin, quads whose pixels lie behind the scene's depth (a depth texture,
  // sampled at window pixel * `uvPerPixel`) are not drawn: labels at the window's resolution
  // over a scene drawn below it.
  void TestSceneDepth(GLuint depthTexture, Vec2 uvPerPixel);
  void Flush();
  // Every draw call the batch has made, for counting a frame's.
  unsigned DrawCalls() const { return drawCalls_; }

 private:
  enum class Kind { Rect, Glyph, Rim, Icon };
  static constexpr int kKinds = 4;
  struct Vertex {
    Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};  // in clip space
    Vec2 uv{0.0f};
    Vec4 color{1.0f};
    // A rectangle: the offset from its centre and its half size.
    Vec2 local{0.0f};
    Vec2 halfSize{0.0f};
    // A rectangle: corner radius, edge softness.
    Vec2 shape{0.0f};
  };
  // Quads of one kind drawn by one call, in the order the runs were started.
  struct Run {
    Kind kind = Kind::Rect;
    size_t firstQuad = 0;  // the batch's quad count when the run was started
    size_t quads = 0;
    size_t first = 0;      // its first vertex once laid out for drawing
  };
  // Where a quad lands on the screen, in normalised device coordinates.
  struct ScreenBox {
    Vec2 low{0.0f};
    Vec2 high{0.0f};
  };
  ScreenBox BoxOf(const Vertex (&corners)[4]) const;
  // A program for each kind, with and without the test against the scene's depth.
  struct Program {
    ShaderProgram program;
    GLint depthLookup = -1;
  };
  void AddQuad(Kind kind, Vertex (&corners)[4]);
  Program& ProgramFor(Kind kind, bool sceneDepth) {
    return programs_[static_cast<int>(kind) + (sceneDepth ? kKinds : 0)];
  }

  Program programs_[2 * kKinds];
  std::vector<Run> runs_;
  GLuint sceneDepth_ = 0;
  Vec2 uvPerPixel_{0.0f};
  GLuint vertexArray_ = 0;
  GLuint buffer_ = 0;
  GLuint fontTexture_ = 0;
  GLuint iconTexture_ = 0;
  IconAtlas icons_;
  Vec2 rimReachUv_{0.0f};
  Mat4 matrix_{1.0f};
  bool onTop_ = false;
  std::vector<Vertex> vertices_;  // six a quad, in the order they came
  std::vector<size_t> quadRun_;   // the run each quad went to
  std::vector<ScreenBox> boxes_;
  std::vector<Vertex> laidOut_;   // by run, as drawn
  int lastRun_[kKinds] = {-1, -1, -1, -1};
  unsigned drawCalls_ = 0;
};

}  // namespace pc
