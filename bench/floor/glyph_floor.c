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
#define FLOOR_NAME "glyph_floor"
enum { WIDTH = 960, HEIGHT = 640, PAGE = 512, LABELS = 500, GLYPHS = 11, CELLS = 10 };
#include "floor.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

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

  floorStart();

  /* Ten cells in the page's top row, inked inside their border. */
  unsigned char* texels = calloc(PAGE * PAGE, 1);
  if (!texels) fail("out of memory");
  for (int cell = 0; cell < CELLS; ++cell)
    for (int y = 1; y < cellHeight - 1; ++y)
      for (int x = 1; x < cellWidth - 1; ++x)
        texels[y * PAGE + cell * (cellWidth + 1) + x] = (unsigned char)(40 + (x * 37 + y * 91 + cell * 13) % 216);
  floorTexture(GL_ALPHA, PAGE, PAGE, texels);

  GLuint program = floorProgram(kVertex, kFragment, "a_texCoord");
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
    floorPresent();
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
