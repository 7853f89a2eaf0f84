#include "engine/render/SceneTarget.h"

#include <string_view>

#include "engine/core/Log.h"

namespace pc {
namespace {

// The picture copied onto the window as one rectangle of two triangles, filtered. Everything
// here is chosen so that a software renderer can copy it row by row with a few wide integer
// operations instead of running a shader per pixel: an exact screen rectangle, a full-precision
// shader that only samples (a lower-precision one converts every texel), the picture's texels
// in the window's own byte order where the driver has that format. That path also wants a
// window without a depth buffer, which the window now has (at the window's own resolution the
// scene is drawn straight into it, with no copy at all), so below it the copy is shaded.
const char* kScaleUpVertexShader = R"(#version 300 es
out vec2 vUv;
void main() {
  const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0),
                                  vec2(0.0, 1.0), vec2(1.0, 0.0), vec2(1.0, 1.0));
  vUv = corners[gl_VertexID];
  gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* kScaleUpFragmentShader = R"(#version 300 es
precision highp float;
uniform highp sampler2D uPicture;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(uPicture, vUv); }
)";

// GL_EXT_texture_format_BGRA8888's format, for textures in the byte order of most windows.
constexpr GLenum kBgra = 0x80E1;

bool HasExtension(std::string_view name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
    if (extension != nullptr && name == extension) return true;
  }
  return false;
}

GLuint MakeTexture(GLint format, int width, int height, GLenum layout, GLenum type, GLint filter) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, layout, type, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

}  // namespace

SceneTarget::~SceneTarget() {
  Release();
  if (emptyVertexArray_ != 0) glDeleteVertexArrays(1, &emptyVertexArray_);
}

bool SceneTarget::Init(std::string& error) {
  if (!scaleUp_.Build("scale up", kScaleUpVertexShader, kScaleUpFragmentShader, error)) {
    return false;
  }
  scaleUp_.Use();
  glUniform1i(scaleUp_.Uniform("uPicture"), 0);
  glGenVertexArrays(1, &emptyVertexArray_);
  bgra_ = HasExtension("GL_EXT_texture_format_BGRA8888");
  return true;
}

void SceneTarget::Release() {
  if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
  if (color_ != 0) glDeleteTextures(1, &color_);
  if (depth_ != 0) glDeleteTextures(1, &depth_);
  framebuffer_ = color_ = depth_ = 0;
  width_ = height_ = 0;
}

bool SceneTarget::Bind(int width, int height) {
  if (broken_) return false;
  if (framebuffer_ == 0 || width != width_ || height != height_) {
    // A driver may take BGRA texels for sampling but not for drawing into; RGBA always works.
    // Once BGRA has failed it is not tried again.
    if (bgra_ && !Make(width, height, kBgra)) bgra_ = false;
    if (!bgra_ && !Make(width, height, GL_RGBA)) {
      broken_ = true;
      Log::Warning("cannot draw the scene offscreen; it is drawn at the window's resolution");
      return false;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  return true;
}

bool SceneTarget::Make(int width, int height, GLenum layout) {
  Release();
  while (glGetError() != GL_NO_ERROR) {
  }
  color_ = MakeTexture(layout == kBgra ? static_cast<GLint>(kBgra) : GL_RGBA8, width, height,
                       layout, GL_UNSIGNED_BYTE, GL_LINEAR);
  // Depth is read texel for texel: filtering depths would invent surfaces between two.
  depth_ = MakeTexture(GL_DEPTH_COMPONENT24, width, height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                       GL_NEAREST);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
  const bool complete = glGetError() == GL_NO_ERROR &&
                        glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    Release();
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void SceneTarget::ScaleUpOnto(int windowWidth, int windowHeight) const {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, windowWidth, windowHeight);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  scaleUp_.Use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, color_);
  glBindVertexArray(emptyVertexArray_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
}

}  // namespace pc
