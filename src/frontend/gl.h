// OpenGL entry points for the renderer, loaded at run time from the current context, so one binary drives an
// OpenGL ES 3.0 context or a desktop 3.3 core one. Only the common subset of the two is listed here; shaders
// share one source and differ in their #version line. Draw calls go through drawn() to be counted.
#pragma once

// Declares the OpenGL functions the renderer may call as pointers in lh::gl, named without their
// "gl" prefix, so that code writes gl::Clear where the C API has glClear. One macro list drives
// everything: it is expanded here into declarations, and in gl.cpp into the definitions and the
// look-ups of Load(). Control runs from Load(), once a context is current, to BuildProgram() and
// the renderers. The switch must stand before the include: with it at 0 the Khronos header
// supplies types and constants but no function prototypes, so nothing can link straight to a
// system GL library by accident.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

#include <string>

namespace lh::gl {

#define LH_GL_FUNCTIONS(X)                                         \
    X(PFNGLGETSTRINGPROC, GetString)                               \
    X(PFNGLGETERRORPROC, GetError)                                 \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                           \
    X(PFNGLCLEARPROC, Clear)                                       \
    X(PFNGLCLEARCOLORPROC, ClearColor)                             \
    X(PFNGLVIEWPORTPROC, Viewport)                                 \
    X(PFNGLENABLEPROC, Enable)                                     \
    X(PFNGLDISABLEPROC, Disable)                                   \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)               \
    X(PFNGLDEPTHMASKPROC, DepthMask)                               \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                               \
    X(PFNGLCULLFACEPROC, CullFace)                                 \
    X(PFNGLFRONTFACEPROC, FrontFace)                               \
    X(PFNGLCOLORMASKPROC, ColorMask)                               \
    X(PFNGLREADPIXELSPROC, ReadPixels)                             \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                           \
    X(PFNGLFINISHPROC, Finish)                                     \
    X(PFNGLCREATESHADERPROC, CreateShader)                         \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                         \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                       \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                           \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                 \
    X(PFNGLDELETESHADERPROC, DeleteShader)                         \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                       \
    X(PFNGLATTACHSHADERPROC, AttachShader)                         \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)             \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                           \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                         \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)               \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                             \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                       \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)             \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                               \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                               \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                               \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                               \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                               \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                 \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                             \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                             \
    X(PFNGLBUFFERDATAPROC, BufferData)                             \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                       \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                       \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                   \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                   \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)             \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)   \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)           \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)           \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                             \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                         \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)       \
    X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced)           \
    X(PFNGLGENTEXTURESPROC, GenTextures)                           \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                           \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                       \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                             \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                       \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                     \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                   \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                   \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)         \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)   \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)     \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)             \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                 \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                 \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)           \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)           \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)

#define LH_GL_DECLARE(type, name) extern type name;
// Expands to one declaration per entry. As each name is a pointer, a call such as gl::Clear(mask)
// goes through whatever address Load() stored last, and calling one before Load() has filled it
// means calling through null.
LH_GL_FUNCTIONS(LH_GL_DECLARE)
#undef LH_GL_DECLARE

// Loads every entry point from the current context through the window system's look-up (SDL's on the
// desktop, WebGL's in a browser). False, naming the first missing one, if any is absent.
using ProcLookup = void* (*)(const char* name);
// The context must be current when this runs, as the look-up may answer for that context alone.
// The pointers are shared by the whole process, so loading again for another context overwrites
// them for everyone. After a failure the list is only partly filled and must not be drawn with.
// The look-up is a plain function pointer: a lambda can be passed only if it captures nothing.
// `error` is written on failure and left alone on success.
bool Load(ProcLookup lookup, std::string& error);

// Counts the draw calls of the frame; the renderers call drawn() once per glDraw*.
void ResetDrawCalls();
// The count since the last ResetDrawCalls(), not since the context was made. GameView::render()
// resets at its start and reads this after the UI and ad passes, so the figure in FrameStats
// covers the scene and everything laid over it. It is a plain int without locking, so count and
// read on the thread that draws.
int DrawCalls();
// Nothing calls this automatically, because DrawArrays, DrawElements and their instanced forms are
// bare pointers into the driver. A new draw site has to add the call itself; leaving it out
// changes only the reported number, not the picture. An instanced draw counts once, however many
// instances it covers, which is why FrameStats keeps the instances separately.
void drawn();

// Compiles and links a program from one shader body, prefixed by `versionLine` ("#version 300 es" or
// "#version 330 core"); both dialects take layout(location) on vertex inputs. 0 and a message on failure.
GLuint BuildProgram(const std::string& versionLine, const char* vertexBody, const char* fragmentBody,
                    std::string& error);

}  // namespace lh::gl
