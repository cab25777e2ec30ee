/*
 * Builds a GL program from two shader bodies. Each body is compiled as its own stage, both are
 * linked into an owning handle, and the first step that fails ends the build with a message naming
 * the label and that step.
 */
#include "platform/render/gl_objects.h"

#include <vector>

namespace bc::gl {

namespace {

// Shaders and programs have separate query calls, so `program` must match the kind of `object`.
std::string infoLog(GLuint object, bool program) {
  GLint len = 0;
  if (program)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &len);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &len);
  // The reported length counts the terminating NUL and is 0 without a log; one zeroed char is kept
  // even then, so text.data() is a valid string.
  std::vector<char> text(static_cast<size_t>(len > 1 ? len : 1), '\0');
  if (program)
    glGetProgramInfoLog(object, len, nullptr, text.data());
  else
    glGetShaderInfoLog(object, len, nullptr, text.data());
  return std::string(text.data());
}

GLuint compile(GLenum stage, const char* body, std::string& error) {
  // One body for both dialects: only the first line differs.
  const char* version = desktopGl() ? "#version 330 core\n" : "#version 300 es\n";
  const char* parts[] = {version, "precision highp float;\nprecision highp int;\n", body};
  const GLuint s = glCreateShader(stage);
  // Null lengths mean that the parts are read as NUL-terminated strings.
  glShaderSource(s, 3, parts, nullptr);
  glCompileShader(s);
  GLint ok = GL_FALSE;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error = infoLog(s, false);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

Program buildProgram(const char* label, const char* vertexBody, const char* fragmentBody,
                     std::string& error) {
  std::string why;
  const GLuint vs = compile(GL_VERTEX_SHADER, vertexBody, why);
  if (!vs) {
    error = std::string(label) + " vertex shader: " + why;
    return {};
  }
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentBody, why);
  if (!fs) {
    glDeleteShader(vs);
    error = std::string(label) + " fragment shader: " + why;
    return {};
  }
  Program p = Program::make();
  glAttachShader(p.id(), vs);
  glAttachShader(p.id(), fs);
  glLinkProgram(p.id());
  glDeleteShader(vs);  // flagged: freed with the program
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(p.id(), GL_LINK_STATUS, &ok);
  if (!ok) {
    error = std::string(label) + " program: " + infoLog(p.id(), true);
    // Leaving here destroys p, which deletes the program and with it the two flagged shaders.
    return {};
  }
  return p;
}

}  // namespace bc::gl
