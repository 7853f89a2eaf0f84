#include "engine/render/QuadBatch.h"

#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

namespace pc {
namespace {

const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalfSize;
layout(location = 5) in vec3 aShape;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec2 vHalfSize;
out vec3 vShape;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vHalfSize = aHalfSize;
  vShape = aShape;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

const char* kFragmentShader = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vHalfSize;
in vec3 vShape;
uniform sampler2D uFont;
// Labels over a scene drawn below the window's resolution: that scene's depths, the scale
// from window pixels to their texture, and 1 in z when the test is on.
uniform highp sampler2D uSceneDepth;
uniform vec3 uDepthLookup;
out vec4 fragColor;
void main() {
  if (uDepthLookup.z > 0.5 &&
      gl_FragCoord.z > texture(uSceneDepth, gl_FragCoord.xy * uDepthLookup.xy).r + 1e-6) {
    discard;
  }
  if (vShape.z > 0.5) {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uFont, vUv).r);
    return;
  }
  // Signed distance to the rounded rectangle: negative inside.
  float radius = vShape.x;
  vec2 q = abs(vLocal) - vHalfSize + vec2(radius);
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
  float edge = max(vShape.y, fwidth(d));
  float alpha = 1.0 - smoothstep(-edge, 0.0, d);
  fragColor = vec4(vColor.rgb, vColor.a * alpha);
}
)";

Vec4 ToVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

QuadBatch::~QuadBatch() {
  if (fontTexture_ != 0) glDeleteTextures(1, &fontTexture_);
  if (buffer_ != 0) glDeleteBuffers(1, &buffer_);
  if (vertexArray_ != 0) glDeleteVertexArrays(1, &vertexArray_);
}

bool QuadBatch::Init(const FontAtlas& font, std::string& error) {
  if (!program_.Build("quad", kVertexShader, kFragmentShader, error)) return false;
  matrixUniform_ = program_.Uniform("uMatrix");
  depthLookupUniform_ = program_.Uniform("uDepthLookup");
  program_.Use();
  glUniform1i(program_.Uniform("uFont"), 0);
  glUniform1i(program_.Uniform("uSceneDepth"), 1);

  glGenVertexArrays(1, &vertexArray_);
  glGenBuffers(1, &buffer_);
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  constexpr auto kStride = static_cast<GLsizei>(sizeof(Vertex));
  const struct {
    GLuint location;
    GLint size;
    size_t offset;
  } attributes[] = {{0, 3, offsetof(Vertex, position)}, {1, 2, offsetof(Vertex, uv)},
                    {2, 4, offsetof(Vertex, color)},    {3, 2, offsetof(Vertex, local)},
                    {4, 2, offsetof(Vertex, halfSize)}, {5, 3, offsetof(Vertex, shape)}};
  for (const auto& a : attributes) {
    glEnableVertexAttribArray(a.location);
    glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(a.offset));
  }
  glBindVertexArray(0);

  glGenTextures(1, &fontTexture_);
  glBindTexture(GL_TEXTURE_2D, fontTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Without a font the texture stays one transparent texel and texts draw as nothing.
  const uint8_t none = 0;
  if (font.Loaded()) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasWidth, FontAtlas::kAtlasHeight, 0,
                 GL_RED, GL_UNSIGNED_BYTE, font.Pixels().data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &none);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

void QuadBatch::Begin(const Mat4& matrix) {
  vertices_.clear();
  matrix_ = matrix;
  sceneDepth_ = 0;
}

void QuadBatch::TestSceneDepth(GLuint depthTexture, Vec2 uvPerPixel) {
  sceneDepth_ = depthTexture;
  uvPerPixel_ = uvPerPixel;
}

void QuadBatch::AddQuad(const Vertex (&corners)[4]) {
  for (int index : {0, 1, 2, 0, 2, 3}) vertices_.push_back(corners[index]);
}

void QuadBatch::AddRect(Vec3 centre, Vec3 right, Vec3 up, Vec2 halfSize, const Color& color,
                        float radius, float softness) {
  const Vec3 shape{glm::min(radius, glm::min(halfSize.x, halfSize.y)), softness, 0.0f};
  Vertex corners[4];
  const Vec2 signs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int k = 0; k < 4; ++k) {
    const Vec2 local = signs[k] * halfSize;
    corners[k] = {
        centre + right * local.x + up * local.y, Vec2(0.0f), ToVec4(color), local, halfSize, shape};
  }
  AddQuad(corners);
}

void QuadBatch::AddGlyphs(const std::vector<GlyphQuad>& glyphs, Vec3 origin, Vec3 right, Vec3 up,
                          float scale, const Color& color) {
  const Vec3 glyphShape{0.0f, 0.0f, 1.0f};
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
      corners[k] = {origin + (right * at[k].x + up * at[k].y) * scale,
                    uv[k],
                    ToVec4(color),
                    Vec2(0.0f),
                    Vec2(0.0f),
                    glyphShape};
    }
    AddQuad(corners);
  }
}

void QuadBatch::Flush() {
  if (vertices_.empty()) return;
  program_.Use();
  glUniformMatrix4fv(matrixUniform_, 1, GL_FALSE, glm::value_ptr(matrix_));
  glUniform3f(depthLookupUniform_, uvPerPixel_.x, uvPerPixel_.y, sceneDepth_ != 0 ? 1.0f : 0.0f);
  if (sceneDepth_ != 0) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sceneDepth_);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, fontTexture_);
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
               vertices_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  glBindVertexArray(0);
  if (sceneDepth_ != 0) {
    // The next frame draws into that depth texture: it must not stay bound for sampling.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
  }
  vertices_.clear();
}

}  // namespace pc
