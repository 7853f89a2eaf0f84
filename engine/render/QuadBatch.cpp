/*
 * Collects quads (rounded rectangles, glyphs, glyph rims, icons) and draws them in few calls,
 * while quads that overlap on screen keep the order they were added in. Init builds programs and
 * textures once; then each batch runs from Begin, through the Add methods, to Flush. The Add
 * methods turn their input into four corners for AddQuad, which projects them and assigns the quad
 * to a run: quads of one kind drawn by one call. Flush groups the vertices by run and draws.
 * vertices_, quadRun_ and boxes_ grow in step, one quad at a time.
 */
#include "engine/render/QuadBatch.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <glm/gtc/type_ptr.hpp>
#include <string>

namespace pc {
namespace {

// Positions arrive in clip space from AddQuad, so no matrix uniform can force a new draw call.
// Their w is kept, so the varyings interpolate in perspective.
const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalfSize;
layout(location = 5) in vec2 aShape;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec2 vHalfSize;
out vec2 vShape;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vHalfSize = aHalfSize;
  vShape = aShape;
  gl_Position = aPosition;
}
)";

// What every kind starts with; SCENE_DEPTH is defined for labels over a scene drawn below the
// window's resolution, which test themselves against that scene's depths (the scale from
// window pixels to their texture in uDepthLookup).
const char* kFragmentHead = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vHalfSize;
in vec2 vShape;
uniform sampler2D uFont;
uniform sampler2D uIcons;
uniform highp sampler2D uSceneDepth;
uniform vec2 uDepthLookup;
out vec4 fragColor;
void TestSceneDepth() {
#ifdef SCENE_DEPTH
  if (gl_FragCoord.z > texture(uSceneDepth, gl_FragCoord.xy * uDepthLookup).r + 1e-6) discard;
#endif
}
)";

// With half size (10, 5) and radius 2, the centre gives q = (-8, -3) and d = -5, the distance to
// the nearest side; at (10, 0) q = (2, -3) and d = 0. The fade lies wholly inside the outline, so
// the quad needs no margin. It is as wide as the softness asks, but at least about a pixel, which
// smooths the edge.
const char* kRectMain = R"(
void main() {
  TestSceneDepth();
  // Signed distance to the rounded rectangle: negative inside.
  float radius = vShape.x;
  vec2 q = abs(vLocal) - vHalfSize + vec2(radius);
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
  float edge = max(vShape.y, fwidth(d));
  float alpha = 1.0 - smoothstep(-edge, 0.0, d);
  fragColor = vec4(vColor.rgb, vColor.a * alpha);
}
)";

const char* kGlyphMain = R"(
void main() {
  TestSceneDepth();
  fragColor = vec4(vColor.rgb, vColor.a * texture(uFont, vUv).r);
}
)";

// The rim the atlas baked beside the glyph's coverage.
const char* kRimMain = R"(
void main() {
  TestSceneDepth();
  fragColor = vec4(vColor.rgb, vColor.a * texture(uFont, vUv).g);
}
)";

const char* kIconMain = R"(
void main() {
  TestSceneDepth();
  vec4 icon = texture(uIcons, vUv);
  fragColor = vec4(icon.rgb * vColor.rgb, icon.a * vColor.a);
}
)";

Vec4 ToVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

QuadBatch::~QuadBatch() {
  if (fontTexture_ != 0) glDeleteTextures(1, &fontTexture_);
  if (iconTexture_ != 0) glDeleteTextures(1, &iconTexture_);
  if (buffer_ != 0) glDeleteBuffers(1, &buffer_);
  if (vertexArray_ != 0) glDeleteVertexArrays(1, &vertexArray_);
}

bool QuadBatch::Init(const FontAtlas& font, std::string& error) {
  // Both tables are indexed by the value of Kind, so their order must follow the enum's, or one
  // kind draws with another's shader.
  const char* mains[kKinds] = {kRectMain, kGlyphMain, kRimMain, kIconMain};
  const char* names[kKinds] = {"quad rect", "quad glyph", "quad rim", "quad icon"};
  for (int kind = 0; kind < kKinds; ++kind) {
    for (bool sceneDepth : {false, true}) {
      // The #version line must come before everything else in the source, so the define goes
      // between it and the shared head.
      const std::string fragment = std::string("#version 300 es\n") +
                                   (sceneDepth ? "#define SCENE_DEPTH\n" : "") + kFragmentHead +
                                   mains[kind];
      Program& p = ProgramFor(static_cast<Kind>(kind), sceneDepth);
      if (!p.program.Build(names[kind], kVertexShader, fragment.c_str(), error)) return false;
      p.depthLookup = p.program.Uniform("uDepthLookup");
      p.program.Use();
      // Sampler units are stored in the program and stay set, so Flush only has to bind its
      // textures to these same three units.
      glUniform1i(p.program.Uniform("uFont"), 0);
      glUniform1i(p.program.Uniform("uSceneDepth"), 1);
      glUniform1i(p.program.Uniform("uIcons"), 2);
    }
  }

  glGenVertexArrays(1, &vertexArray_);
  glGenBuffers(1, &buffer_);
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  constexpr auto kStride = static_cast<GLsizei>(sizeof(Vertex));
  const struct {
    GLuint location;
    GLint size;
    size_t offset;
  } attributes[] = {{0, 4, offsetof(Vertex, position)}, {1, 2, offsetof(Vertex, uv)},
                    {2, 4, offsetof(Vertex, color)},    {3, 2, offsetof(Vertex, local)},
                    {4, 2, offsetof(Vertex, halfSize)}, {5, 2, offsetof(Vertex, shape)}};
  for (const auto& a : attributes) {
    glEnableVertexAttribArray(a.location);
    glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(a.offset));
  }
  glBindVertexArray(0);

  glGenTextures(1, &fontTexture_);
  glBindTexture(GL_TEXTURE_2D, fontTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Glyphs in red, their rims in green. Without a font the texture stays one transparent
  // texel and texts draw as nothing.
  const uint8_t none[2] = {0, 0};
  if (font.Loaded()) {
    const std::vector<uint8_t>& glyphs = font.Pixels();
    const std::vector<uint8_t>& rims = font.RimPixels();
    std::vector<uint8_t> texels(2 * glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
      texels[2 * i] = glyphs[i];
      texels[2 * i + 1] = rims[i];
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, FontAtlas::kAtlasWidth, FontAtlas::kAtlasHeight, 0,
                 GL_RG, GL_UNSIGNED_BYTE, texels.data());
    rimReachUv_ = font.RimReachUv();
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, 1, 1, 0, GL_RG, GL_UNSIGNED_BYTE, none);
  }
  // The default minifying filter reads mipmaps, and none are made here: without this line the
  // texture would count as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  glGenTextures(1, &iconTexture_);
  glBindTexture(GL_TEXTURE_2D, iconTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, IconAtlas::kWidth, IconAtlas::kHeight, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, icons_.Pixels().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

// Also clears the depth texture and the on-top flag, so TestSceneDepth and Place must come after
// it.
void QuadBatch::Begin(const Mat4& matrix) {
  matrix_ = matrix;
  onTop_ = false;
  vertices_.clear();
  runs_.clear();
  quadRun_.clear();
  boxes_.clear();
  std::fill(std::begin(lastRun_), std::end(lastRun_), -1);
  sceneDepth_ = 0;
}

// Read at Flush, so it holds for the whole batch, including quads added before this call; 0 turns
// the test off.
void QuadBatch::TestSceneDepth(GLuint depthTexture, Vec2 uvPerPixel) {
  sceneDepth_ = depthTexture;
  uvPerPixel_ = uvPerPixel;
}

// Bounds the corners after the divide by w. The box is axis-aligned and so can be larger than a
// turned quad, which may cost an extra run but never a wrong order.
QuadBatch::ScreenBox QuadBatch::BoxOf(const Vertex (&corners)[4]) const {
  ScreenBox box{Vec2(1e30f), Vec2(-1e30f)};
  for (const Vertex& corner : corners) {
    const Vec4& clip = corner.position;
    // Behind the eye its projection means nothing: take it as covering everything.
    if (clip.w <= 1e-6f) return {Vec2(-1e30f), Vec2(1e30f)};
    const Vec2 at = Vec2(clip) / clip.w;
    box.low = glm::min(box.low, at);
    box.high = glm::max(box.high, at);
  }
  return box;
}

void QuadBatch::Place(const Mat4& matrix, bool onTop) {
  matrix_ = matrix;
  onTop_ = onTop;
}

// Joins the newest run of its kind unless a quad of a later run overlaps it; then it opens a new
// run at the end. Say rect A opens run 0 and glyph B run 1: rect C joins run 0 if it is clear of B
// (two calls), or opens run 2 if it overlaps B (three calls). The caller's corners are
// overwritten.
void QuadBatch::AddQuad(Kind kind, Vertex (&corners)[4]) {
  // Placed on the screen here, so that quads placed by different matrices share a call.
  for (Vertex& corner : corners) {
    corner.position = matrix_ * corner.position;
    // On the near plane: in front of every depth the scene left.
    if (onTop_) corner.position.z = -corner.position.w;
  }
  // Looking back past more quads than this costs more than the call it would save.
  constexpr size_t kMostLookedPast = 512;
  const ScreenBox box = BoxOf(corners);
  const int kindIndex = static_cast<int>(kind);
  int run = lastRun_[kindIndex];
  if (run >= 0 && static_cast<size_t>(run) + 1 < runs_.size()) {
    // Quads of the runs started after it would then be drawn under this one.
    const size_t from = runs_[static_cast<size_t>(run) + 1].firstQuad;
    if (boxes_.size() - from > kMostLookedPast) {
      run = -1;
    } else {
      // Run numbers only grow, so no quad before `from` can belong to a later run.
      for (size_t q = from; q < boxes_.size(); ++q) {
        // Quads that have since joined this run or an earlier one are still drawn before the new
        // quad, so overlapping them does no harm.
        if (quadRun_[q] <= static_cast<size_t>(run)) continue;
        const ScreenBox& other = boxes_[q];
        if (box.low.x < other.high.x && other.low.x < box.high.x && box.low.y < other.high.y &&
            other.low.y < box.high.y) {
          run = -1;
          break;
        }
      }
    }
  }
  if (run < 0) {
    run = static_cast<int>(runs_.size());
    runs_.push_back({kind, boxes_.size(), 0, 0});
    lastRun_[kindIndex] = run;
  }
  ++runs_[static_cast<size_t>(run)].quads;
  quadRun_.push_back(static_cast<size_t>(run));
  boxes_.push_back(box);
  // Two triangles, so each quad takes exactly six vertices; Flush relies on that to turn quad
  // indices into vertex offsets.
  for (int index : {0, 1, 2, 0, 2, 3}) vertices_.push_back(corners[index]);
}

void QuadBatch::AddRect(Vec3 centre, Vec3 right, Vec3 up, Vec2 halfSize, const Color& color,
                        float radius, float softness) {
  // Half size (10, 4) with radius 6 is held to 4, giving round ends; a larger radius would put the
  // middles of the sides outside the shader's outline.
  const Vec2 shape{glm::min(radius, glm::min(halfSize.x, halfSize.y)), softness};
  Vertex corners[4];
  const Vec2 signs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int k = 0; k < 4; ++k) {
    const Vec2 local = signs[k] * halfSize;
    corners[k] = {
        Vec4(centre + right * local.x + up * local.y, 1.0f), Vec2(0.0f), ToVec4(color), local,
        halfSize, shape};
  }
  AddQuad(Kind::Rect, corners);
}

void QuadBatch::AddGlyphs(const std::vector<GlyphQuad>& glyphs, Vec3 origin, Vec3 right, Vec3 up,
                          float scale, const Color& color) {
  for (const GlyphQuad& g : glyphs) {
    const Vec2 at[4] = {
        {g.min.x, g.min.y}, {g.max.x, g.min.y}, {g.max.x, g.max.y}, {g.min.x, g.max.y}};
    // Atlas rows run downwards, so the bottom of a glyph samples its larger v.
    const Vec2 uv[4] = {{g.uvMin.x, g.uvMax.y},
                        {g.uvMax.x, g.uvMax.y},
                        {g.uvMax.x, g.uvMin.y},
                        {g.uvMin.x, g.uvMin.y}};
    Vertex corners[4];
    for (int k = 0; k < 4; ++k) {
      corners[k] = {Vec4(origin + (right * at[k].x + up * at[k].y) * scale, 1.0f),
                    uv[k],
                    ToVec4(color),
                    Vec2(0.0f),
                    Vec2(0.0f),
                    Vec2(0.0f)};
    }
    AddQuad(Kind::Glyph, corners);
  }
}

// Add a text's rims before its glyphs if the glyphs are to lie on top, since overlapping quads
// draw in the order added.
void QuadBatch::AddGlyphRims(const std::vector<GlyphQuad>& glyphs, Vec3 origin, Vec3 right, Vec3 up,
                             float scale, const Color& color) {
  if (scale <= 0.0f) return;
  for (const GlyphQuad& g : glyphs) {
    const Vec2 size = g.max - g.min;
    if (size.x <= 0.0f || size.y <= 0.0f) continue;  // a space: nothing to rim
    // The glyph's box grown by the rim's reach, in pixels and in the atlas (v runs downwards
    // while y runs up).
    const Vec2 perPixel = (g.uvMax - g.uvMin) / size;
    // A glyph 20 units wide spanning 0.04 in u has 0.002 per unit, so a reach of 0.01 grows the
    // box by 5 units on each side. Box and uv must grow by matching amounts, or the rim would not
    // line up with its glyph.
    const Vec2 reach = rimReachUv_ / perPixel;
    const Vec2 low = g.min - reach;
    const Vec2 high = g.max + reach;
    const Vec2 at[4] = {{low.x, low.y}, {high.x, low.y}, {high.x, high.y}, {low.x, high.y}};
    const Vec2 uvLow = g.uvMin - rimReachUv_;
    const Vec2 uvHigh = g.uvMax + rimReachUv_;
    const Vec2 uv[4] = {
        {uvLow.x, uvHigh.y}, {uvHigh.x, uvHigh.y}, {uvHigh.x, uvLow.y}, {uvLow.x, uvLow.y}};
    Vertex corners[4];
    for (int k = 0; k < 4; ++k) {
      corners[k] = {Vec4(origin + (right * at[k].x + up * at[k].y) * scale, 1.0f), uv[k],
                    ToVec4(color)};
    }
    AddQuad(Kind::Rim, corners);
  }
}

void QuadBatch::AddIcon(Icon icon, Vec3 centre, Vec3 right, Vec3 up, float halfSize,
                        const Color& tint) {
  if (icon == Icon::None || halfSize <= 0.0f) return;
  Vec2 uvMin;
  Vec2 uvMax;
  icons_.UvRect(icon, uvMin, uvMax);
  const Vec2 signs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  // The atlas's rows run downwards: the bottom corners take the larger v.
  const Vec2 uv[4] = {
      {uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}, {uvMin.x, uvMin.y}};
  Vertex corners[4];
  for (int k = 0; k < 4; ++k) {
    corners[k] = {Vec4(centre + (right * signs[k].x + up * signs[k].y) * halfSize, 1.0f), uv[k],
                  ToVec4(tint)};
  }
  AddQuad(Kind::Icon, corners);
}

// The shaders' alpha shows only if the caller has enabled blending. Matrix, on-top flag and depth
// texture outlive this call, but quads added afterwards form new runs and draw over these ones.
void QuadBatch::Flush() {
  if (vertices_.empty()) return;
  const bool sceneDepth = sceneDepth_ != 0;
  // Each program this batch uses takes the depth lookup once.
  bool ready[kKinds] = {};
  for (const Run& run : runs_) {
    const int kind = static_cast<int>(run.kind);
    if (ready[kind]) continue;
    ready[kind] = true;
    Program& p = ProgramFor(run.kind, sceneDepth);
    p.program.Use();
    if (sceneDepth) glUniform2f(p.depthLookup, uvPerPixel_.x, uvPerPixel_.y);
  }
  if (sceneDepth) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sceneDepth_);
  }
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, iconTexture_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, fontTexture_);
  // Each run's quads together, in the order they came.
  size_t next = 0;
  // If three quads went to runs 0, 1 and 0, the runs start at vertices 0 and 12, and the quads
  // land at 0, 12 and 6.
  for (Run& run : runs_) {
    run.first = next;
    next += run.quads * 6;
  }
  laidOut_.resize(vertices_.size());
  // The count becomes a write cursor and climbs back to its old total, which the draw loop needs.
  for (Run& run : runs_) run.quads = 0;
  for (size_t q = 0; q < quadRun_.size(); ++q) {
    Run& run = runs_[quadRun_[q]];
    std::copy_n(vertices_.begin() + static_cast<std::ptrdiff_t>(q * 6), 6,
                laidOut_.begin() + static_cast<std::ptrdiff_t>(run.first + run.quads * 6));
    ++run.quads;
  }
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  // Replacing the whole store lets the driver hand out fresh memory instead of waiting for draws
  // that still read the old.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(laidOut_.size() * sizeof(Vertex)),
               laidOut_.data(), GL_STREAM_DRAW);
  for (const Run& run : runs_) {
    ProgramFor(run.kind, sceneDepth).program.Use();
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first),
                 static_cast<GLsizei>(run.quads * 6));
    ++drawCalls_;
  }
  glBindVertexArray(0);
  if (sceneDepth) {
    // The next frame draws into that depth texture: it must not stay bound for sampling.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
  }
  vertices_.clear();
  runs_.clear();
  quadRun_.clear();
  boxes_.clear();
  std::fill(std::begin(lastRun_), std::end(lastRun_), -1);
}

}  // namespace pc
