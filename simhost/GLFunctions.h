// The OpenGL functions the host serves: the fixed-function GL 1.x a plug-in's
// windows draw with, and what the host itself uses. Each is exported by the
// host's executable and forwards to Mesa's OSMesa, which the host loads at the
// first call. A plug-in that calls a GL function missing here does not load
// (undefined symbol), and code linked with the host does not link: add it here.
// X(return type, name, parameter list, argument list)
#pragma once
#include <GL/gl.h>

// Each entry gives the return type, the name, the parameter list in parentheses, and the argument
// list in parentheses that passes those same parameters in the same order. A function with no
// parameters is written as (void) with the argument list (). Every line except the last ends with
// a backslash, so a new entry added after glViewport needs a backslash on the glViewport line.
// glDrawArrays and glDrawElements belong in SIMHOST_GL_DRAW_FUNCTIONS, whose entries have no
// return type.
#define SIMHOST_GL_FUNCTIONS(X)                                                                              \
    X(void, glActiveTexture, (GLenum texture), (texture))                                                     \
    X(void, glAlphaFunc, (GLenum func, GLclampf ref), (func, ref))                                            \
    X(void, glBegin, (GLenum mode), (mode))                                                                   \
    X(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))                                \
    X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))                                \
    X(void, glClear, (GLbitfield mask), (mask))                                                               \
    X(void, glClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))                     \
    X(void, glColor3f, (GLfloat r, GLfloat g, GLfloat b), (r, g, b))                                          \
    X(void, glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                            \
    X(void, glColor4ub, (GLubyte r, GLubyte g, GLubyte b, GLubyte a), (r, g, b, a))                           \
    X(void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))                  \
    X(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer),                  \
      (size, type, stride, pointer))                                                                          \
    X(void, glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))                             \
    X(void, glDepthMask, (GLboolean flag), (flag))                                                            \
    X(void, glDisable, (GLenum cap), (cap))                                                                   \
    X(void, glDisableClientState, (GLenum cap), (cap))                                                        \
    X(void, glEnable, (GLenum cap), (cap))                                                                    \
    X(void, glEnableClientState, (GLenum cap), (cap))                                                         \
    X(void, glEnd, (void), ())                                                                                \
    X(void, glFinish, (void), ())                                                                             \
    X(void, glFlush, (void), ())                                                                              \
    X(void, glGenTextures, (GLsizei n, GLuint * textures), (n, textures))                                     \
    X(GLenum, glGetError, (void), ())                                                                         \
    X(void, glGetFloatv, (GLenum pname, GLfloat * params), (pname, params))                                   \
    X(void, glGetIntegerv, (GLenum pname, GLint * params), (pname, params))                                   \
    X(GLboolean, glIsEnabled, (GLenum cap), (cap))                                                            \
    X(void, glLineWidth, (GLfloat width), (width))                                                            \
    X(void, glLoadIdentity, (void), ())                                                                       \
    X(void, glLoadMatrixf, (const GLfloat* m), (m))                                                           \
    X(void, glMatrixMode, (GLenum mode), (mode))                                                              \
    X(void, glMultMatrixf, (const GLfloat* m), (m))                                                           \
    X(void, glOrtho, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f),                \
      (l, r, b, t, n, f))                                                                                     \
    X(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))                                       \
    X(void, glPopAttrib, (void), ())                                                                          \
    X(void, glPopClientAttrib, (void), ())                                                                    \
    X(void, glPopMatrix, (void), ())                                                                          \
    X(void, glPushAttrib, (GLbitfield mask), (mask))                                                          \
    X(void, glPushClientAttrib, (GLbitfield mask), (mask))                                                    \
    X(void, glPushMatrix, (void), ())                                                                         \
    X(void, glReadPixels,                                                                                     \
      (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid * pixels),          \
      (x, y, width, height, format, type, pixels))                                                            \
    X(void, glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z))                    \
    X(void, glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                           \
    X(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))              \
    X(void, glTexCoord2f, (GLfloat s, GLfloat t), (s, t))                                                     \
    X(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer),              \
      (size, type, stride, pointer))                                                                          \
    X(void, glTexImage2D,                                                                                     \
      (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,         \
       GLenum format, GLenum type, const GLvoid* pixels),                                                     \
      (target, level, internalFormat, width, height, border, format, type, pixels))                           \
    X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))              \
    X(void, glTexSubImage2D,                                                                                  \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,               \
       GLenum format, GLenum type, const GLvoid* pixels),                                                     \
      (target, level, xoffset, yoffset, width, height, format, type, pixels))                                 \
    X(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                       \
    X(void, glVertex2f, (GLfloat x, GLfloat y), (x, y))                                                       \
    X(void, glVertex2i, (GLint x, GLint y), (x, y))                                                           \
    X(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer),                 \
      (size, type, stride, pointer))                                                                          \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))

// The calls that draw primitives. In the pass every frame makes, which
// discards its primitives, Mesa would still transform every vertex (a window
// with a page of text costs it milliseconds a frame); there they return at
// once, and only a pass that rasterises draws.
#define SIMHOST_GL_DRAW_FUNCTIONS(X)                                                                         \
    X(glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))                          \
    X(glDrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid* indices), (mode, count, type, indices))
