// Owning handles of OpenGL objects (buffers, vertex arrays, textures, samplers, programs) and
// shader compilation. Private to the renderer; every handle needs the context current when it is
// created and destroyed, which the Renderer's lifetime guarantees.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>  // WebGL2: the ES 3.0 entry points, no loader
#else
#include <epoxy/gl.h>
#endif

#include <string>
#include <utility>

namespace bc::gl {

// The current context: desktop GL or ES, and its version as major * 10 + minor.
inline bool desktopGl() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return epoxy_is_desktop_gl();
#endif
}
inline int contextVersion() {
#ifdef __EMSCRIPTEN__
  return 30;  // WebGL2 is ES 3.0
#else
  return epoxy_gl_version();
#endif
}

template <class Traits>
class Handle {
 public:
  Handle() = default;
  static Handle make() {
    Handle h;
    h.id_ = Traits::create();
    return h;
  }
  explicit Handle(GLuint adopt) : id_(adopt) {}
  ~Handle() { reset(); }
  Handle(Handle&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) {
      reset();
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  GLuint id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void reset() {
    if (id_) Traits::destroy(id_);
    id_ = 0;
  }

 private:
  GLuint id_ = 0;
};

struct BufferTraits {
  static GLuint create() {
    GLuint b = 0;
    glGenBuffers(1, &b);
    return b;
  }
  static void destroy(GLuint b) { glDeleteBuffers(1, &b); }
};
struct VertexArrayTraits {
  static GLuint create() {
    GLuint v = 0;
    glGenVertexArrays(1, &v);
    return v;
  }
  static void destroy(GLuint v) { glDeleteVertexArrays(1, &v); }
};
struct TextureTraits {
  static GLuint create() {
    GLuint t = 0;
    glGenTextures(1, &t);
    return t;
  }
  static void destroy(GLuint t) { glDeleteTextures(1, &t); }
};
struct SamplerTraits {
  static GLuint create() {
    GLuint s = 0;
    glGenSamplers(1, &s);
    return s;
  }
  static void destroy(GLuint s) { glDeleteSamplers(1, &s); }
};
struct ProgramTraits {
  static GLuint create() { return glCreateProgram(); }
  static void destroy(GLuint p) { glDeleteProgram(p); }
};

using Buffer = Handle<BufferTraits>;
using VertexArray = Handle<VertexArrayTraits>;
using Texture = Handle<TextureTraits>;
using Sampler = Handle<SamplerTraits>;
using Program = Handle<ProgramTraits>;

// Compiles and links a program from shader bodies written in the common subset of GLSL 330 core
// and GLSL ES 300 (the version line and default precision are prepended here). Empty handle and
// the compiler's log in `error` on failure.
Program buildProgram(const char* label, const char* vertexBody, const char* fragmentBody,
                     std::string& error);

}  // namespace bc::gl
