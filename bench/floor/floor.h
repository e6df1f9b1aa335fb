/* What the floors share: a headless GL ES 2 context (EGL, surfaceless) with
 * a WIDTH x HEIGHT RGBA8 render buffer as the frame, and the present the
 * client's headless one makes (the frame submitted, the one before waited
 * for). Each floor is one file: it defines FLOOR_NAME, WIDTH and HEIGHT
 * before it includes this. */
#pragma once
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static void fail(const char* what) {
  fprintf(stderr, FLOOR_NAME ": %s\n", what);
  exit(1);
}

static double seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static GLuint shader(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, NULL);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) fail("shader does not compile");
  return s;
}

/* The program in use, its attributes at 0 (a_position), 1 (texCoord) and
 * 2 (a_color), its sampler u_texture on unit 0. */
static GLuint floorProgram(const char* vertex, const char* fragment, const char* texCoord) {
  GLuint program = glCreateProgram();
  glAttachShader(program, shader(GL_VERTEX_SHADER, vertex));
  glAttachShader(program, shader(GL_FRAGMENT_SHADER, fragment));
  glBindAttribLocation(program, 0, "a_position");
  glBindAttribLocation(program, 1, texCoord);
  glBindAttribLocation(program, 2, "a_color");
  glLinkProgram(program);
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
  return program;
}

/* A bound texture of the texels (rows packed), linear filtering, edges clamped. */
static void floorTexture(GLenum format, int width, int height, const void* texels) {
  GLuint texture;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, (GLint)format, width, height, 0, format, GL_UNSIGNED_BYTE, texels);
}

static EGLDisplay floorDisplay = EGL_NO_DISPLAY;
static PFNEGLCREATESYNCKHRPROC floorCreateSync;
static PFNEGLCLIENTWAITSYNCKHRPROC floorWaitSync;
static PFNEGLDESTROYSYNCKHRPROC floorDestroySync;
static EGLSyncKHR floorLastFrame = EGL_NO_SYNC_KHR;

/* The context, current, its frame buffer bound and the viewport set; prints
 * the renderer. */
static void floorStart(void) {
  PFNEGLGETPLATFORMDISPLAYEXTPROC getDisplay =
      (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
  if (!getDisplay) fail("no eglGetPlatformDisplayEXT");
  EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, NULL);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, NULL, NULL)) fail("no EGL display");
  eglBindAPI(EGL_OPENGL_ES_API);
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES2_BIT, EGL_NONE};
  EGLConfig config;
  EGLint configs = 0;
  if (!eglChooseConfig(display, configAttribs, &config, 1, &configs) || configs < 1)
    fail("no ES 2 configuration");
  const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    fail("no context");
  floorCreateSync = (PFNEGLCREATESYNCKHRPROC)eglGetProcAddress("eglCreateSyncKHR");
  floorWaitSync = (PFNEGLCLIENTWAITSYNCKHRPROC)eglGetProcAddress("eglClientWaitSyncKHR");
  floorDestroySync = (PFNEGLDESTROYSYNCKHRPROC)eglGetProcAddress("eglDestroySyncKHR");
  if (!floorCreateSync || !floorWaitSync || !floorDestroySync) fail("no EGL fences");
  floorDisplay = display;
  printf(FLOOR_NAME ": renderer %s\n", (const char*)glGetString(GL_RENDERER));

  GLuint framebuffer, renderbuffer;
  glGenFramebuffers(1, &framebuffer);
  glGenRenderbuffers(1, &renderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, WIDTH, HEIGHT);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) fail("no frame buffer");
  glViewport(0, 0, WIDTH, HEIGHT);
}

/* Submits the frame and waits for the one before, as the client presents. */
static void floorPresent(void) {
  EGLSyncKHR fence = floorCreateSync(floorDisplay, EGL_SYNC_FENCE_KHR, NULL);
  glFlush();
  if (floorLastFrame != EGL_NO_SYNC_KHR) {
    floorWaitSync(floorDisplay, floorLastFrame, 0, EGL_FOREVER_KHR);
    floorDestroySync(floorDisplay, floorLastFrame);
  }
  floorLastFrame = fence;
}
