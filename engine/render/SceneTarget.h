#pragma once

#include <GLES3/gl3.h>

#include <string>

#include "engine/core/Math.h"
#include "engine/render/ShaderProgram.h"

namespace pc {

// The offscreen picture the 3D scene is drawn into below the window's resolution: a colour
// texture, scaled up onto the window, and a depth texture, which the full-resolution labels
// test themselves against so that the world still hides them. At the window's own resolution
// the scene is drawn into the window and this is not used.
class SceneTarget {
 public:
  SceneTarget() = default;
  ~SceneTarget();
  SceneTarget(const SceneTarget&) = delete;
  SceneTarget& operator=(const SceneTarget&) = delete;

  // Builds the program that scales the picture up; needs a current GL context.
  bool Init(std::string& error);
  // Binds it for drawing at `width` x `height` pixels, (re)made when the size changed. False
  // when the driver cannot draw into it (the caller draws at full resolution instead).
  bool Bind(int width, int height);
  // Draws the colour, filtered, over the whole of the window's framebuffer (bound after), with
  // the depth test, blending and culling off.
  void ScaleUpOnto(int windowWidth, int windowHeight) const;
  GLuint DepthTexture() const { return depth_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  void Release();
  // Makes the colour (texels laid out as `layout`) and depth textures and their framebuffer;
  // false, with nothing kept, when the driver cannot draw into them.
  bool Make(int width, int height, GLenum layout);

  GLuint framebuffer_ = 0;
  GLuint color_ = 0;
  GLuint depth_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool broken_ = false;
  bool bgra_ = false;
  ShaderProgram scaleUp_;
  GLuint emptyVertexArray_ = 0;
};

}  // namespace pc
