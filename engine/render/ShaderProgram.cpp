/*
 * Builds a GL program from two shader sources. Build sends each stage through Compile, links the
 * results and prefixes any log with the program's name and the step that failed. A failed link
 * returns program_ to 0, which the destructor takes as nothing to delete.
 */
#include "engine/render/ShaderProgram.h"

#include <vector>

namespace pc {
namespace {

GLuint Compile(GLenum stage, const char* source, std::string& log) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // Holds at least one zero, so `text` is a terminated string even when the driver reports no log.
  std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
  glGetShaderInfoLog(shader, length, nullptr, text.data());
  log = text.data();
  glDeleteShader(shader);
  return 0;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
  if (program_ != 0) glDeleteProgram(program_);
}

bool ShaderProgram::Build(std::string_view name, const char* vertexSource,
                          const char* fragmentSource, std::string& error) {
  std::string log;
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, log);
  if (vs == 0) {
    error = std::string(name) + " vertex shader: " + log;
    return false;
  }
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, log);
  if (fs == 0) {
    // The vertex stage already compiled and is attached to nothing yet, so it must be freed here.
    glDeleteShader(vs);
    error = std::string(name) + " fragment shader: " + log;
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // GL only marks an attached shader for deletion; it goes when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return true;
  // A log longer than 1023 characters is cut to fit, with its terminator.
  char text[1024] = {};
  glGetProgramInfoLog(program_, sizeof text, nullptr, text);
  error = std::string(name) + " link: " + text;
  glDeleteProgram(program_);
  program_ = 0;
  return false;
}

}  // namespace pc
