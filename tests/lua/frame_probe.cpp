// Checks pixels of a captured frame: frame_probe PNG WIDTH HEIGHT [X Y R G B TOLERANCE]...
// X and Y count from the top left. On a mismatch it writes PNG-diff.png: the
// frame with each failing probe marked by a magenta cross.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/Image.h"

namespace {

// One probe per group of six arguments; atoi turns text that is not a number into 0, so such a
// probe checks pixel 0,0 against black.
struct Probe {
  int x, y, r, g, b, tolerance;
};

// Paints a seven-pixel horizontal and a seven-pixel vertical bar crossing at x,y in magenta,
// skipping points off the frame, so a probe near an edge gets a clipped cross.
void mark(std::vector<unsigned char>& rgb, int width, int height, int x, int y) {
  for (int d = -3; d <= 3; ++d) {
    for (const auto& p : {std::make_pair(x + d, y), std::make_pair(x, y + d)}) {
      if (p.first < 0 || p.second < 0 || p.first >= width || p.second >= height) continue;
      unsigned char* px = &rgb[(static_cast<size_t>(p.second) * width + p.first) * 3];
      px[0] = 255;
      px[1] = 0;
      px[2] = 255;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Needs the path, width and height, then whole groups of six: argc 10 is one probe, argc 9 is a
  // usage error.
  if (argc < 4 || (argc - 4) % 6 != 0) {
    fprintf(stderr, "usage: frame_probe PNG WIDTH HEIGHT [X Y R G B TOLERANCE]...\n");
    return 2;
  }
  const std::string path = argv[1];
  const int width = atoi(argv[2]);
  const int height = atoi(argv[3]);
  auto* image = new kite::Image();
  if (!image->initWithImageFile(path)) {
    fprintf(stderr, "frame_probe: cannot read %s\n", path.c_str());
    return 1;
  }
  if (image->getWidth() != width || image->getHeight() != height) {
    fprintf(stderr, "frame_probe: %s is %dx%d, expected %dx%d\n", path.c_str(), image->getWidth(),
            image->getHeight(), width, height);
    return 1;
  }
  // Reads the data as channels bytes per pixel and keeps the first three, so probes and the diff
  // ignore alpha.
  const int channels = image->hasAlpha() ? 4 : 3;
  const unsigned char* data = image->getData();
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i)
    for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = data[i * channels + k];

  int failures = 0;
  for (int i = 4; i < argc; i += 6) {
    const Probe p = {atoi(argv[i]),     atoi(argv[i + 1]), atoi(argv[i + 2]),
                     atoi(argv[i + 3]), atoi(argv[i + 4]), atoi(argv[i + 5])};
    // A probe outside the frame counts as a failure and reads no pixel.
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) {
      fprintf(stderr, "frame_probe: pixel %d,%d is outside the frame\n", p.x, p.y);
      ++failures;
      continue;
    }
    const unsigned char* px = &rgb[(static_cast<size_t>(p.y) * width + p.x) * 3];
    const int want[3] = {p.r, p.g, p.b};
    bool ok = true;
    // Every channel must be within tolerance: 250 against 255 passes with tolerance 5 and fails
    // with 4.
    for (int k = 0; k < 3; ++k) ok = ok && std::abs(px[k] - want[k]) <= p.tolerance;
    if (!ok) {
      fprintf(stderr, "frame_probe: pixel %d,%d is %d %d %d, expected %d %d %d (within %d)\n", p.x,
              p.y, px[0], px[1], px[2], p.r, p.g, p.b, p.tolerance);
      ++failures;
    }
  }
  if (failures > 0) {
    std::vector<unsigned char> marked = rgb;
    // Every probe position gets a cross, whether it passed or failed.
    for (int i = 4; i < argc; i += 6) mark(marked, width, height, atoi(argv[i]), atoi(argv[i + 1]));
    // Starts at 255 and overwrites only RGB, so each diff pixel is opaque.
    std::vector<unsigned char> diff(static_cast<size_t>(width) * height * 4, 255);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i)
      for (int k = 0; k < 3; ++k) diff[i * 4 + k] = marked[i * 3 + k];
    auto* out = new kite::Image();
    const std::string diffPath = path + "-diff.png";
    // A failed save prints nothing extra; the exit code still comes from failures.
    if (out->initWithRawData(diff.data(), static_cast<ssize_t>(diff.size()), width, height, 8) &&
        out->saveToFile(diffPath, true))
      fprintf(stderr, "frame_probe: actual frame %s, probes marked in %s\n", path.c_str(),
              diffPath.c_str());
    out->release();
  }
  image->release();
  // Exit 0 when all probes pass, 1 on a mismatch, unreadable file or wrong size, 2 on bad usage.
  return failures > 0 ? 1 : 0;
}
