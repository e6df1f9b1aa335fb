/* The floor of the sprites scene: the least a GL program does for its frame.
 * Headless EGL (surfaceless), a 960 x 640 RGBA8 frame buffer, the scene's
 * texture, one static index buffer of N quads, the quads' corners written by
 * C every frame (the scene's motion: moved and turned, bouncing off the
 * edges), one draw call with the scene's blend (premultiplied alpha), and
 * presenting as the client's headless one does: the frame is submitted and
 * the one before waited for. Prints the mean milliseconds per frame after
 * the first frame, as the client's --stats counts them:
 *   sprite_floor: stats: frames F, M ms/frame, sprites N
 * Usage: sprite_floor TEXTURE.png SPRITES FRAMES [TINT]
 *   TINT 1 draws every sprite in the scenes' tint (255, 160, 120, opacity 200). */
#define FLOOR_NAME "sprite_floor"
enum { WIDTH = 960, HEIGHT = 640 };
#include "floor.h"

#include <math.h>
#include <png.h>
#include <stdint.h>
#include <string.h>

/* RGBA pixels of the PNG, premultiplied as the client loads them. */
static unsigned char* loadTexture(const char* path, int* side) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) fail("cannot read the texture");
  image.format = PNG_FORMAT_RGBA;
  unsigned char* pixels = malloc(PNG_IMAGE_SIZE(image));
  if (!pixels || !png_image_finish_read(&image, NULL, pixels, 0, NULL)) fail("bad texture");
  for (size_t i = 0; i < (size_t)image.width * image.height; ++i) {
    unsigned a = pixels[i * 4 + 3];
    for (int c = 0; c < 3; ++c) pixels[i * 4 + c] = (unsigned char)((pixels[i * 4 + c] * a + 127) / 255);
  }
  *side = (int)image.width;
  return pixels;
}

static uint32_t seed = 12345;
static float uniform(void) {
  seed = seed * 1664525u + 1013904223u;
  return (float)(seed >> 8) / 16777216.0f;
}

static const char* kVertex =
    "attribute vec2 a_position; attribute vec2 a_uv; attribute vec4 a_color;\n"
    "varying vec2 v_uv; varying vec4 v_color;\n"
    "void main() { gl_Position = vec4(a_position.x / 480.0 - 1.0, a_position.y / 320.0 - 1.0, 0.0, 1.0);\n"
    "  v_uv = a_uv; v_color = a_color; }\n";
static const char* kFragment =
    "precision mediump float; uniform sampler2D u_texture;\n"
    "varying vec2 v_uv; varying vec4 v_color;\n"
    "void main() { gl_FragColor = texture2D(u_texture, v_uv) * v_color; }\n";

typedef struct {
  float x, y, u, v;
  unsigned char color[4];
} Vertex;

int main(int argc, char** argv) {
  if (argc < 4) fail("usage: sprite_floor TEXTURE.png SPRITES FRAMES [TINT]");
  const int count = atoi(argv[2]);
  const int frames = atoi(argv[3]);
  const int tinted = argc > 4 && strcmp(argv[4], "1") == 0;
  if (count < 1 || count > 10000000 || frames < 2) fail("SPRITES at least 1, FRAMES at least 2");

  floorStart();

  int side = 0;
  unsigned char* texels = loadTexture(argv[1], &side);
  floorTexture(GL_RGBA, side, side, texels);

  floorProgram(kVertex, kFragment, "a_uv");
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  /* The one static index buffer; 32-bit indices past 16,383 quads. */
  const int wide = count * 4 > 65535;
  if (wide && !strstr((const char*)glGetString(GL_EXTENSIONS), "GL_OES_element_index_uint"))
    fail("no 32-bit indices");
  const size_t indexSize = wide ? 4 : 2;
  unsigned char* indices = malloc((size_t)count * 6 * indexSize);
  Vertex* vertices = malloc((size_t)count * 4 * sizeof(Vertex));
  float* state = malloc((size_t)count * 6 * sizeof(float));
  if (!indices || !vertices || !state) fail("out of memory");
  static const int corner[6] = {0, 1, 2, 2, 1, 3};
  for (int q = 0; q < count; ++q) {
    for (int k = 0; k < 6; ++k) {
      const uint32_t index = (uint32_t)(q * 4 + corner[k]);
      if (wide) ((uint32_t*)indices)[q * 6 + k] = index;
      else ((uint16_t*)indices)[q * 6 + k] = (uint16_t)index;
    }
  }
  GLuint buffers[2];
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)((size_t)count * 6 * indexSize), indices,
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);

  /* The scene's start: position, velocity, angle, spin. */
  for (int i = 0; i < count; ++i) {
    float* s = state + i * 6;
    s[0] = uniform() * WIDTH;
    s[1] = uniform() * HEIGHT;
    s[2] = (uniform() * 2 - 1) * 150;
    s[3] = (uniform() * 2 - 1) * 150;
    s[4] = uniform() * 360;
    s[5] = (uniform() * 2 - 1) * 180;
  }
  const float alpha = tinted ? 200.0f / 255.0f : 1.0f;
  const unsigned char color[4] = {
      (unsigned char)lroundf(255 * alpha), (unsigned char)lroundf((tinted ? 160 : 255) * alpha),
      (unsigned char)lroundf((tinted ? 120 : 255) * alpha), (unsigned char)lroundf(255 * alpha)};
  const float dt = 0.0166667f, half = side / 2.0f;
  static const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

  double first = 0, now = 0;
  for (int frame = 1; frame <= frames; ++frame) {
    for (int i = 0; i < count; ++i) {
      float* s = state + i * 6;
      float x = s[0] + s[2] * dt, y = s[1] + s[3] * dt;
      if (x < 0) { x = -x; s[2] = -s[2]; } else if (x > WIDTH) { x = 2 * WIDTH - x; s[2] = -s[2]; }
      if (y < 0) { y = -y; s[3] = -s[3]; } else if (y > HEIGHT) { y = 2 * HEIGHT - y; s[3] = -s[3]; }
      s[0] = x;
      s[1] = y;
      s[4] = fmodf(s[4] + s[5] * dt, 360.0f);
      const float r = -s[4] * 3.14159265f / 180.0f, c = cosf(r) * half, n = sinf(r) * half;
      for (int k = 0; k < 4; ++k) {
        Vertex* v = vertices + i * 4 + k;
        const float cx = corners[k][0], cy = corners[k][1];
        v->x = x + cx * c - cy * n;
        v->y = y + cx * n + cy * c;
        v->u = cx > 0 ? 1.0f : 0.0f;
        v->v = cy > 0 ? 0.0f : 1.0f;
        memcpy(v->color, color, 4);
      }
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)((size_t)count * 4 * sizeof(Vertex)), vertices,
                 GL_STREAM_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)(2 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), (void*)(4 * sizeof(float)));
    glDrawElements(GL_TRIANGLES, count * 6, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, 0);
    floorPresent();
    now = seconds();
    if (frame == 1) first = now;
  }
  if (glGetError() != GL_NO_ERROR) fail("GL error");
  printf("sprite_floor: stats: frames %d, %.3f ms/frame, sprites %d\n", frames,
         (now - first) * 1000.0 / (frames - 1), count);
  return 0;
}
