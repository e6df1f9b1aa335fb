/* The floor of the labels scene: the least a GL program does to draw its
 * glyphs. Headless EGL (surfaceless), a 960 x 640 RGBA8 frame buffer, a
 * 512 x 512 alpha page of glyph cells (W x H texels, a transparent border of
 * one texel round each, one clear column between cells), 500 labels of 11
 * glyph quads at the scene's places (ten columns 96 points apart, rows 12.8
 * apart, 7 points an advance), their texts changing every frame, written by C
 * and drawn in one indexed call with the labels' program and blend (the
 * vertex colour times the page's alpha, SRC_ALPHA over ONE_MINUS_SRC_ALPHA).
 * Points map to pixels as the client's default 3D projection maps its z = 0
 * plane: scaled by 1.0016451 about the view's centre, so glyphs land between
 * pixels and each texel spans a little more than one. Prints the mean
 * milliseconds per frame after the first frame and a checksum of the last
 * frame's pixels:
 *   glyph_floor: stats: frames F, M ms/frame, quads 5500, pixels C
 * Usage: glyph_floor FRAMES [SCALE [TRIM [W H]]]
 *   SCALE  texels per pixel across, 1 for a one-to-one view (default 1.0016451)
 *   TRIM   texels taken off each side of every quad, texture coordinates kept
 *          with it (default 0): the pixels the border's texels stood for.
 * Build: cc -O2 -o glyph_floor bench/floor/glyph_floor.c -lEGL -lGLESv2 -lm */
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { WIDTH = 960, HEIGHT = 640, PAGE = 512, LABELS = 500, GLYPHS = 11, CELLS = 10 };

static void fail(const char* what) {
  fprintf(stderr, "glyph_floor: %s\n", what);
  exit(1);
}

static double seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static const char* kVertex =
    "attribute vec4 a_position; attribute vec2 a_texCoord; attribute vec4 a_color;\n"
    "uniform mat4 u_projection;\n"
    "varying lowp vec4 v_fragmentColor; varying mediump vec2 v_texCoord;\n"
    "void main() { gl_Position = u_projection * a_position;\n"
    "  v_fragmentColor = a_color; v_texCoord = a_texCoord; }\n";
static const char* kFragment =
    "precision lowp float; uniform sampler2D u_texture;\n"
    "varying vec4 v_fragmentColor; varying vec2 v_texCoord;\n"
    "void main() { gl_FragColor = vec4(v_fragmentColor.rgb,\n"
    "  v_fragmentColor.a * texture2D(u_texture, v_texCoord).a); }\n";

static GLuint shader(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, NULL);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) fail("shader does not compile");
  return s;
}

/* The client's vertex layout. */
typedef struct {
  float x, y, z;
  unsigned char color[4];
  float u, v;
} Vertex;

int main(int argc, char** argv) {
  if (argc < 2) fail("usage: glyph_floor FRAMES [SCALE [TRIM [W H]]]");
  const int frames = atoi(argv[1]);
  const float scale = argc > 2 ? (float)atof(argv[2]) : 1.0016451f;
  const float trim = argc > 3 ? (float)atof(argv[3]) : 0.0f;
  const int cellWidth = argc > 5 ? atoi(argv[4]) : 8, cellHeight = argc > 5 ? atoi(argv[5]) : 10;
  if (frames < 2 || scale <= 0 || trim < 0 || cellWidth < 3 || cellHeight < 3 ||
      CELLS * (cellWidth + 1) > PAGE || cellHeight > PAGE || 2 * trim >= cellWidth)
    fail("FRAMES at least 2, SCALE above 0, W and H at least 3 and ten cells on a page, TRIM under W / 2");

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
  PFNEGLCREATESYNCKHRPROC createSync = (PFNEGLCREATESYNCKHRPROC)eglGetProcAddress("eglCreateSyncKHR");
  PFNEGLCLIENTWAITSYNCKHRPROC waitSync =
      (PFNEGLCLIENTWAITSYNCKHRPROC)eglGetProcAddress("eglClientWaitSyncKHR");
  PFNEGLDESTROYSYNCKHRPROC destroySync = (PFNEGLDESTROYSYNCKHRPROC)eglGetProcAddress("eglDestroySyncKHR");
  if (!createSync || !waitSync || !destroySync) fail("no EGL fences");
  printf("glyph_floor: renderer %s\n", (const char*)glGetString(GL_RENDERER));

  GLuint framebuffer, renderbuffer;
  glGenFramebuffers(1, &framebuffer);
  glGenRenderbuffers(1, &renderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, WIDTH, HEIGHT);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) fail("no frame buffer");
  glViewport(0, 0, WIDTH, HEIGHT);

  /* Ten cells in the page's top row, inked inside their border. */
  unsigned char* texels = calloc(PAGE * PAGE, 1);
  if (!texels) fail("out of memory");
  for (int cell = 0; cell < CELLS; ++cell)
    for (int y = 1; y < cellHeight - 1; ++y)
      for (int x = 1; x < cellWidth - 1; ++x)
        texels[y * PAGE + cell * (cellWidth + 1) + x] = (unsigned char)(40 + (x * 37 + y * 91 + cell * 13) % 216);
  GLuint texture;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, PAGE, PAGE, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels);

  GLuint program = glCreateProgram();
  glAttachShader(program, shader(GL_VERTEX_SHADER, kVertex));
  glAttachShader(program, shader(GL_FRAGMENT_SHADER, kFragment));
  glBindAttribLocation(program, 0, "a_position");
  glBindAttribLocation(program, 1, "a_texCoord");
  glBindAttribLocation(program, 2, "a_color");
  glLinkProgram(program);
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
  /* Points to clip space, scaled about the view's centre. */
  const float projection[16] = {2 * scale / WIDTH, 0, 0, 0, 0, 2 * scale / HEIGHT, 0, 0,
                                0, 0, 1, 0, -scale, -scale, 0, 1};
  glUniformMatrix4fv(glGetUniformLocation(program, "u_projection"), 1, GL_FALSE, projection);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  enum { QUADS = LABELS * GLYPHS };
  static uint16_t indices[QUADS * 6];
  static Vertex vertices[QUADS * 4];
  static const int corner[6] = {0, 1, 2, 3, 2, 1};
  for (int q = 0; q < QUADS; ++q)
    for (int k = 0; k < 6; ++k) indices[q * 6 + k] = (uint16_t)(q * 4 + corner[k]);
  GLuint buffers[2];
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
  for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);

  EGLSyncKHR last = EGL_NO_SYNC_KHR;
  double first = 0, now = 0;
  for (int frame = 1; frame <= frames; ++frame) {
    for (int q = 0; q < QUADS; ++q) {
      const int label = q / GLYPHS, glyph = q % GLYPHS, cell = (glyph * 7 + label + frame) % CELLS;
      const float left = (float)(label % 10) * 96 + (float)glyph * 7 + trim;
      const float top = HEIGHT - (float)((label / 10) % 50) * 12.8f - 1 - trim;
      const float right = left + (float)cellWidth - 2 * trim, bottom = top - (float)cellHeight + 2 * trim;
      const float u0 = ((float)(cell * (cellWidth + 1)) + trim) / PAGE;
      const float u1 = ((float)(cell * (cellWidth + 1) + cellWidth) - trim) / PAGE;
      const float v0 = trim / PAGE, v1 = ((float)cellHeight - trim) / PAGE;
      const Vertex quad[4] = {{left, bottom, 0, {255, 255, 255, 255}, u0, v1},
                              {right, bottom, 0, {255, 255, 255, 255}, u1, v1},
                              {left, top, 0, {255, 255, 255, 255}, u0, v0},
                              {right, top, 0, {255, 255, 255, 255}, u1, v0}};
      memcpy(vertices + q * 4, quad, sizeof quad);
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STREAM_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)0);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), (void*)offsetof(Vertex, color));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, u));
    glDrawElements(GL_TRIANGLES, QUADS * 6, GL_UNSIGNED_SHORT, 0);
    /* Submitted; the frame before is waited for, as the client presents. */
    EGLSyncKHR fence = createSync(display, EGL_SYNC_FENCE_KHR, NULL);
    glFlush();
    if (last != EGL_NO_SYNC_KHR) {
      waitSync(display, last, 0, EGL_FOREVER_KHR);
      destroySync(display, last);
    }
    last = fence;
    now = seconds();
    if (frame == 1) first = now;
  }
  static unsigned char pixels[WIDTH * HEIGHT * 4];
  glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  if (glGetError() != GL_NO_ERROR) fail("GL error");
  uint32_t sum = 2166136261u; /* FNV-1a */
  for (size_t i = 0; i < sizeof pixels; ++i) sum = (sum ^ pixels[i]) * 16777619u;
  printf("glyph_floor: stats: frames %d, %.3f ms/frame, quads %d, pixels %08x\n", frames,
         (now - first) * 1000.0 / (frames - 1), QUADS, sum);
  return 0;
}
