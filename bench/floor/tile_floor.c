/* The floor of the tile-map scene and what the driver makes of its variants:
 * headless EGL, a 960 x 640 frame buffer, a view of 32 x 32 tiles (or bigger
 * quads) of a four-tile texture under a camera moving 5 and 3 pixels a frame,
 * drawn without blending by a texture-only program, or copied by frame buffer
 * blits from one big texture. Prints the mean milliseconds per frame after the
 * first, presenting as sprite_floor does.
 * Usage: tile_floor [FRAMES]; the variant from the environment:
 *   TEX=rgba|bgra            the tile texture's layout
 *   FB=tex_bgra|tex_rgba|rb_rgba  the frame buffer (the window's frames are
 *                            BGRA textures, the headless one an RGBA8 render buffer)
 *   DRAW=elements|arrays     QUAD=32|64|...  quads of that side
 *   FLIP=1                   t increasing up the frame
 *   BLEND=1 COLOR=1 SHADER=mul  blending, a vertex colour, texture x colour
 *   WRAP=repeat MIN=linear HIGHP=1 DATA0=1  sampler and shader forms
 *   BLIT=N                   copy the view in N x N blits instead of drawing
 *   NODRAW=1                 clear and present only
 *   SHOT=FILE.ppm            the last frame
 * Build: cc -O2 -o tile_floor tile_floor.c -lEGL -lGLESv2 */
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <stdint.h>
#include <time.h>
/* The frame buffer size in pixels; the projection matrix, the quad grid, the blit loops and the
   screenshot all use it. */
enum { W = 960, H = 640 };
/* Every failed setup check ends here: the reason goes to stderr and the process exits with status
   1, so no timing line is printed. */
static void fail(const char* w) { fprintf(stderr, "tile_floor: %s\n", w); exit(1); }
/* Monotonic seconds, so frame times are not disturbed by changes to the wall clock. */
static double secs(void) { struct timespec t; clock_gettime(CLOCK_MONOTONIC, &t); return t.tv_sec + t.tv_nsec / 1e9; }
/* Returns the fallback d only when the variable is unset; a variable set to an empty string is
   returned as it is. */
static const char* env(const char* k, const char* d) { const char* v = getenv(k); return v ? v : d; }
/* A compile failure ends the run with "shader"; on success the handle is returned for attaching. */
static GLuint shader(GLenum kind, const char* s) { GLuint h = glCreateShader(kind); glShaderSource(h, 1, &s, 0); glCompileShader(h); GLint ok; glGetShaderiv(h, GL_COMPILE_STATUS, &ok); if (!ok) fail("shader"); return h; }
/* Each vertex is 16 bytes of position and texture coordinate plus 4 colour bytes; the attribute
   offsets 0, 8 and 16 below follow this layout. */
typedef struct { float x, y, u, v; unsigned char c[4]; } V;
int main(int argc, char** argv) {
  /* The first frame only starts the clock, so the mean is taken over frames - 1 intervals. */
  int frames = argc > 1 ? atoi(argv[1]) : 300;
  /* Only the exact value "bgra" picks BGRA; any other value keeps RGBA, and the other string
     options work the same way. */
  int bgraTex = !strcmp(env("TEX", "rgba"), "bgra");
  const char* fb = env("FB", "tex_bgra");
  int arrays = !strcmp(env("DRAW", "elements"), "arrays");
  /* atoi turns any non-numeric value into 0, so "yes" disables the option. */
  int flip = atoi(env("FLIP", "0")), blend = atoi(env("BLEND", "0")), color = atoi(env("COLOR", "0"));
  int quad = atoi(env("QUAD", "32"));
  int repeat = !strcmp(env("WRAP", "clamp"), "repeat");
  int linear = !strcmp(env("MIN", "nearest"), "linear");
  int mul = !strcmp(env("SHADER", "plain"), "mul");
  PFNEGLGETPLATFORMDISPLAYEXTPROC gd = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
  /* The surfaceless platform gives no window or default frame buffer; every frame goes into the
     frame buffer object created below. */
  EGLDisplay d = gd(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, NULL);
  if (!eglInitialize(d, 0, 0)) fail("egl");
  eglBindAPI(EGL_OPENGL_ES_API);
  const EGLint ca[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
  EGLConfig cfg; EGLint n; eglChooseConfig(d, ca, &cfg, 1, &n);
  const EGLint xa[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext c = eglCreateContext(d, cfg, EGL_NO_CONTEXT, xa);
  /* The context is made current with no surfaces, so nothing can be drawn until frame buffer f is
     bound. */
  eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c);
  /* The fence functions keep at most one earlier frame unfinished while the next one is timed. */
  PFNEGLCREATESYNCKHRPROC cs = (PFNEGLCREATESYNCKHRPROC)eglGetProcAddress("eglCreateSyncKHR");
  PFNEGLCLIENTWAITSYNCKHRPROC ws = (PFNEGLCLIENTWAITSYNCKHRPROC)eglGetProcAddress("eglClientWaitSyncKHR");
  PFNEGLDESTROYSYNCKHRPROC ds = (PFNEGLDESTROYSYNCKHRPROC)eglGetProcAddress("eglDestroySyncKHR");
  GLuint f; glGenFramebuffers(1, &f); glBindFramebuffer(GL_FRAMEBUFFER, f);
  /* "rb_rgba" picks a render buffer; any other FB value picks a texture, which is BGRA only for
     "tex_bgra" and RGBA otherwise. */
  if (!strcmp(fb, "rb_rgba")) {
    GLuint r; glGenRenderbuffers(1, &r); glBindRenderbuffer(GL_RENDERBUFFER, r);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, W, H);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, r);
  } else {
    /* With the BGRA extension in ES2, the internal format must match the pixel format, so the same
       enum is passed twice. */
    GLenum fmt = !strcmp(fb, "tex_bgra") ? GL_BGRA_EXT : GL_RGBA;
    GLuint t; glGenTextures(1, &t); glBindTexture(GL_TEXTURE_2D, t);
    /* A null pixel pointer only allocates storage; the loop clears the frame every time before
       drawing. */
    glTexImage2D(GL_TEXTURE_2D, 0, fmt, W, H, 0, fmt, GL_UNSIGNED_BYTE, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t, 0);
  }
  /* A variant the driver cannot render into stops here with "fb". */
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) fail("fb");
  glViewport(0, 0, W, H);
  /* tileset: big quads take a (quad*4) x quad texture of 4 colour blocks */
  int tw = quad * 4, th = quad;
  /* For quad 32 this is 128 x 32 pixels, or 16384 bytes. */
  unsigned char* px = malloc((size_t)tw * th * 4);
  static const unsigned char col[4][3] = {{200, 60, 60}, {60, 160, 60}, {60, 80, 200}, {200, 180, 60}};
  for (int y = 0; y < th; ++y) for (int x = 0; x < tw; ++x) {
    /* tw is 4 * quad, so x / quad is always 0 to 3 and picks one of the four colours. */
    const unsigned char* k = col[x / quad]; unsigned char* p = px + ((size_t)y * tw + x) * 4;
    /* The smallest colour component is 60, so subtracting 30 never goes below zero. With quad 64,
       each block also gets a line at x = 32 inside it. */
    int shade = (x % 32 == 0 || y % 32 == 0) ? 30 : 0; /* grid lines so 32-blocks are visible */
    /* For BGRA the red and blue bytes are swapped, so both layouts show the same colours once
       uploaded. */
    p[0] = bgraTex ? k[2] - shade : k[0] - shade; p[1] = k[1] - shade; p[2] = bgraTex ? k[0] - shade : k[2] - shade; p[3] = 255;
  }
  GLuint tex; glGenTextures(1, &tex); glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  GLenum tf = bgraTex ? GL_BGRA_EXT : GL_RGBA;
  /* Pixel format and internal format are the same enum, as ES2 requires. */
  glTexImage2D(GL_TEXTURE_2D, 0, tf, tw, th, 0, tf, GL_UNSIGNED_BYTE, px);
  const char* vs = color ?
    "attribute vec2 a_position; attribute vec2 a_uv; attribute vec4 a_color; varying vec2 v_uv; varying vec4 v_color;\n"
    "uniform mat4 u_mvp; void main() { gl_Position = u_mvp * vec4(a_position, 0.0, 1.0); v_uv = a_uv; v_color = a_color; }\n" :
    "attribute vec2 a_position; attribute vec2 a_uv; varying vec2 v_uv;\n"
    "uniform mat4 u_mvp; void main() { gl_Position = u_mvp * vec4(a_position, 0.0, 1.0); v_uv = a_uv; }\n";
  /* The fragment shader is chosen in this order: DATA0, then HIGHP, then SHADER=mul. DATA0 and
     HIGHP count as set whatever their value, so DATA0=0 still picks the gl_FragData form. */
  const char* fs = getenv("DATA0") ? "precision mediump float; uniform sampler2D u_texture; varying vec2 v_uv;\n"
    "void main() { gl_FragData[0] = texture2D(u_texture, v_uv); }\n" : getenv("HIGHP") ? "precision highp float; uniform sampler2D u_texture; varying vec2 v_uv;\n"
    "void main() { gl_FragColor = texture2D(u_texture, v_uv); }\n" : mul ? "precision mediump float; uniform sampler2D u_texture; varying vec2 v_uv; varying vec4 v_color;\n"
    "void main() { gl_FragColor = texture2D(u_texture, v_uv) * v_color; }\n" :
    "precision mediump float; uniform sampler2D u_texture; varying vec2 v_uv;\n"
    "void main() { gl_FragColor = texture2D(u_texture, v_uv); }\n";
  GLuint p = glCreateProgram();
  glAttachShader(p, shader(GL_VERTEX_SHADER, vs)); glAttachShader(p, shader(GL_FRAGMENT_SHADER, fs));
  /* The locations are bound before linking so that indices 0, 1 and 2 match the
     glVertexAttribPointer calls in the frame loop. */
  glBindAttribLocation(p, 0, "a_position"); glBindAttribLocation(p, 1, "a_uv"); if (color) glBindAttribLocation(p, 2, "a_color");
  glLinkProgram(p); glUseProgram(p);
  glUniform1i(glGetUniformLocation(p, "u_texture"), 0);
  /* This column-major matrix maps pixels to clip space: x = 0 becomes -1 and x = 960 becomes 2 *
     960 / 960 - 1 = 1. y works the same way, so pixel row 0 is at the bottom of the frame. */
  float m[16] = {2.0f / W, 0, 0, 0, 0, 2.0f / H, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
  glUniformMatrix4fv(glGetUniformLocation(p, "u_mvp"), 1, GL_FALSE, m);
  /* This is the premultiplied-alpha blend. The tiles have alpha 255, so the result looks the same
     as without blending, but the destination is still read. */
  if (blend) { glEnable(GL_BLEND); glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); }
  /* One extra column and row covers the partial tile at the offset, and one more is spare. For
     quad 32 that gives 32 x 22 = 704 quads. */
  int cols = W / quad + 2, rows = H / quad + 2, count = cols * rows;
  /* The vertex array is sized for six vertices per quad, as the arrays form needs; the elements
     form fills only four per quad. */
  V* vert = malloc(sizeof(V) * count * 6);
  /* Indices are 16-bit, so q * 4 + 3 must stay below 65536; for quad 32 the largest index is 2815. */
  uint16_t* idx = malloc(2 * count * 6);
  /* Corners are stored in the order (x0,y0), (x1,y0), (x0,y1), (x1,y1), so 0,1,2 and 2,1,3 are the
     two triangles of the quad. */
  for (int q = 0; q < count; ++q) { static const int k[6] = {0, 1, 2, 2, 1, 3}; for (int j = 0; j < 6; ++j) idx[q * 6 + j] = q * 4 + k[j]; }
  GLuint b[2]; glGenBuffers(2, b);
  /* The index buffer stays bound for the whole run, so glDrawElements reads it at offset 0. */
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b[0]); glBufferData(GL_ELEMENT_ARRAY_BUFFER, 2 * count * 6, idx, GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, b[1]);
  /* The arrays are enabled once; their pointers are set again each frame after the buffer is
     re-specified. */
  glEnableVertexAttribArray(0); glEnableVertexAttribArray(1); if (color) glEnableVertexAttribArray(2);
  int blitSide = atoi(env("BLIT", "0"));
  typedef void (*BlitFn)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
  /* glBlitFramebuffer is fetched at run time because the ES2 headers do not declare it. */
  BlitFn blitFb = (BlitFn)eglGetProcAddress("glBlitFramebuffer");
  GLuint srcFb = 0;
  if (blitSide) {
    GLuint st; glGenTextures(1, &st); glBindTexture(GL_TEXTURE_2D, st);
    GLenum sf = bgraTex ? GL_BGRA_EXT : GL_RGBA;
    /* The source is 2048 pixels on a side. The largest blit corner is 999 + 960 = 1959, so every
       source rectangle stays inside it. */
    glTexImage2D(GL_TEXTURE_2D, 0, sf, 2048, 2048, 0, sf, GL_UNSIGNED_BYTE, 0);
    glGenFramebuffers(1, &srcFb); glBindFramebuffer(GL_FRAMEBUFFER, srcFb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, st, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) fail("src fb");
    /* The source is cleared once to a flat colour; the blits copy this colour, not the tiles. */
    glClearColor(0.5, 0.2, 0.7, 1); glClear(GL_COLOR_BUFFER_BIT);
    /* This restores frame buffer f as the target and the tile texture on unit 0, because the blit
       setup changed both. */
    glBindFramebuffer(GL_FRAMEBUFFER, f); glBindTexture(GL_TEXTURE_2D, tex);
  }
  int camx = 0, camy = 0, vx = 5, vy = 3;
  EGLSyncKHR last = EGL_NO_SYNC_KHR; double first = 0, now = 0;
  const char* shot = getenv("SHOT");
  for (int fr = 1; fr <= frames; ++fr) {
    /* Each axis reverses once it passes 4000 or drops below 0. Going down, 5 then 0 then -5
       reverses the direction, and the next frame is back at 0. */
    camx += vx; camy += vy; if (camx > 4000 || camx < 0) vx = -vx; if (camy > 4000 || camy < 0) vy = -vy;
    /* This is the sub-tile offset: camx 37 with quad 32 gives ox = -5, and camx / quad makes
       column 1 the first column. At -5, / and % truncate toward zero, giving ox = 5 and first
       column 0. */
    int ox = -(camx % quad), oy = -(camy % quad), nq = 0;
    for (int r = 0; r < rows; ++r) for (int cc = 0; cc < cols; ++cc) {
      /* The four blocks repeat along diagonals, because the block index is (cx + cy) mod 4. */
      int cx = camx / quad + cc, cy = camy / quad + r, tile = (cx + cy) % 4;
      float x0 = ox + cc * quad, y0 = oy + r * quad, x1 = x0 + quad, y1 = y0 + quad;
      /* This is the block's horizontal range in the texture: tile 2 with quad 32 and tw 128 gives
         u from 0.5 to 0.75. */
      float u0 = (float)(tile * quad) / tw, u1 = (float)((tile + 1) * quad) / tw;
      /* y0 is the lower edge on screen, so by default it gets t = 1 and y1 gets t = 0, putting
         image row 0 at the top. FLIP swaps them. */
      float vb = flip ? 0.f : 1.f, vt = flip ? 1.f : 0.f; /* default: t=0 at top (image) */
      V q4[4] = {{x0, y0, u0, vb}, {x1, y0, u1, vb}, {x0, y1, u0, vt}, {x1, y1, u1, vt}};
      /* The colour is opaque white, so SHADER=mul leaves the texture colours unchanged. */
      for (int k = 0; k < 4; ++k) memset(q4[k].c, 255, 4);
      /* The arrays form expands each quad to six vertices in the same order as the index table;
         the elements form copies the four corners. */
      if (arrays) { int o[6] = {0, 1, 2, 2, 1, 3}; for (int j = 0; j < 6; ++j) vert[nq * 6 + j] = q4[o[j]]; }
      else memcpy(vert + nq * 4, q4, sizeof q4);
      ++nq;
    }
    glClearColor(0, 0, 0, 1); glClear(GL_COLOR_BUFFER_BIT);
    /* The whole vertex buffer is replaced each frame, with only the vertices in use. */
    glBufferData(GL_ARRAY_BUFFER, sizeof(V) * nq * (arrays ? 6 : 4), vert, GL_STREAM_DRAW);
    /* The pointers are set again after glBufferData on the bound buffer; their offsets 0, 8 and 16
       match V. */
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V), (void*)0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V), (void*)8);
    if (color) glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), (void*)16);
    if (blitSide) {
      glBindFramebuffer(0x8CA8, srcFb);
      /* The W x H view is covered in squares of blitSide pixels, each copied from the source at
         the camera position mod 1000. When blitSide does not divide W or H, the last squares reach
         past the frame. */
      for (int by = 0; by < H; by += blitSide) for (int bx = 0; bx < W; bx += blitSide) {
        int sx = (camx % 1000) + bx, sy = (camy % 1000) + by;
        blitFb(sx, sy, sx + blitSide, sy + blitSide, bx, by, bx + blitSide, by + blitSide, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      }
      glBindFramebuffer(GL_FRAMEBUFFER, f);
    } else if (getenv("NODRAW")) ; else if (arrays) glDrawArrays(GL_TRIANGLES, 0, nq * 6); else glDrawElements(GL_TRIANGLES, nq * 6, GL_UNSIGNED_SHORT, 0);
    /* The fence follows this frame's commands; the flush submits them so the fence can signal. */
    EGLSyncKHR fe = cs(d, EGL_SYNC_FENCE_KHR, NULL); glFlush();
    /* Before this frame is timed, the previous frame must finish, which leaves one frame in
       flight. Frame 1 has nothing to wait on. */
    if (last != EGL_NO_SYNC_KHR) { ws(d, last, 0, EGL_FOREVER_KHR); ds(d, last); }
    /* The time is taken after the wait. With 300 frames, the mean covers the 299 intervals after
       the end of frame 1. */
    last = fe; now = secs(); if (fr == 1) first = now;
  }
  /* Errors are checked once after the loop; any recorded GL error ends the run before the timing
     line is printed. */
  if (glGetError()) fail("gl error");
  /* Pixels are read as RGBA from f and written as PPM without alpha, in the row order glReadPixels
     returns: the bottom row first. */
  if (shot) { unsigned char* o = malloc(W * H * 4); glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, o); FILE* fo = fopen(shot, "wb"); fprintf(fo, "P6 %d %d 255\n", W, H); for (int i = 0; i < W * H; ++i) fwrite(o + i * 4, 1, 3, fo); fclose(fo); }
  printf("%.3f ms/frame (%s)\n", (now - first) * 1000 / (frames - 1), glGetString(GL_RENDERER));
  return 0;
}
