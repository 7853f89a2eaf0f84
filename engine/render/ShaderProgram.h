#pragma once

#include <GLES3/gl3.h>

#include <string>
#include <string_view>

namespace pc {

// A linked GLSL ES 3.00 program. Owns the GL object; move-only.
class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // Compiles and links; on failure returns false with the compiler's log in `error`.
  bool Build(std::string_view name, const char* vertexSource, const char* fragmentSource,
             std::string& error);
  GLuint Id() const { return program_; }
  void Use() const { glUseProgram(program_); }
  GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

 private:
  GLuint program_ = 0;
};

}  // namespace pc
