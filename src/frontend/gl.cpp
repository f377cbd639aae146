/*
 * Holds the OpenGL function pointers, fills them from the current context, counts draw calls and
 * builds shader programs. Load() must succeed before anything else here touches OpenGL, since the
 * pointers start out null. The draw counter is one global for the whole process:
 * GameView::render() resets it at the start of a frame and reads it after drawing.
 */
#include "frontend/gl.h"

#include <vector>

namespace lh::gl {

#define LH_GL_DEFINE(type, name) type name = nullptr;
LH_GL_FUNCTIONS(LH_GL_DEFINE)
#undef LH_GL_DEFINE

namespace {

int g_drawCalls = 0;

// Returns a shader the caller must delete, or 0 with the log in error and the failed shader
// already deleted.
GLuint compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint s = CreateShader(kind);
    const char* text = source.c_str();
    ShaderSource(s, 1, &text, nullptr);
    CompileShader(s);
    GLint ok = 0;
    GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        GetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The reported length counts the closing zero and may be 0, so at least one zeroed char is
        // kept and the log always reads as a valid string.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        GetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        DeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

bool Load(ProcLookup lookup, std::string& error) {
// Each name gets its gl prefix here, so GetString is looked up as glGetString. The first miss
// returns from Load(), leaving the later pointers as they were.
#define LH_GL_LOAD(type, name)                         \
    name = reinterpret_cast<type>(lookup("gl" #name)); \
    if (!name) {                                       \
        error = "the OpenGL context has no gl" #name;  \
        return false;                                  \
    }
    LH_GL_FUNCTIONS(LH_GL_LOAD)
#undef LH_GL_LOAD
    return true;
}

void ResetDrawCalls() {
    g_drawCalls = 0;
}
int DrawCalls() {
    return g_drawCalls;
}
void drawn() {
    ++g_drawCalls;
}

GLuint BuildProgram(const std::string& versionLine, const char* vertexBody, const char* fragmentBody,
                    std::string& error) {
    // GLSL 3.30 accepts precision qualifiers and ignores them, so both dialects share the bodies.
    std::string head = versionLine + "\nprecision highp float;\n";
    GLuint vs = compile(GL_VERTEX_SHADER, head + vertexBody, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, head + fragmentBody, error);
    if (!fs) {
        DeleteShader(vs);
        return 0;
    }
    GLuint p = CreateProgram();
    AttachShader(p, vs);
    AttachShader(p, fs);
    LinkProgram(p);
    // OpenGL keeps a deleted shader alive while it is attached to a program, so from here on
    // deleting the program frees all three.
    DeleteShader(vs);
    DeleteShader(fs);
    GLint ok = 0;
    GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        GetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        GetProgramInfoLog(p, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string("shader link: ") + log.data();
        DeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace lh::gl
