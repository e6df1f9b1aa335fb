/*
 * Keeps a copy of the most recent frame's RGBA pixels and turns that copy into PNG files under one
 * folder. onFrame replaces the copy and counts frames, writing a numbered file on each every-th
 * frame. writeLastFrame writes the copy once at the end. Both go through write, which returns the
 * file's path, or empty after logging a failure.
 */
#include "ios/FrameCapture.h"

#include <cstdio>

#include "foundation/Image.h"
#include "foundation/Log.h"

FrameCapture::FrameCapture(const std::string& folder, uint64_t every)
    : _folder(folder), _every(every) {
  // An empty folder stays empty, so the file names are used as given, relative to the working
  // directory.
  if (!_folder.empty() && _folder.back() != '/') _folder += '/';
}

void FrameCapture::onFrame(int width, int height, const unsigned char* rgba) {
  // A rejected frame neither replaces the stored pixels nor counts.
  if (width <= 0 || height <= 0 || !rgba) return;
  _width = width;
  _height = height;
  _pixels.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
  ++_count;
  // With every 3, frames 3, 6 and 9 are written as frame-000003.png and so on; with every 0
  // nothing is written here.
  if (_every > 0 && _count % _every == 0) {
    char name[48];
    snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(_count));
    write(name);
  }
}

std::string FrameCapture::writeLastFrame() {
  if (_pixels.empty()) {
    kite::log("capture: no frame was presented; nothing written");
    return "";
  }
  return write("last-frame.png");
}

std::string FrameCapture::write(const std::string& name) {
  const std::string path = _folder + name;
  auto* image = new kite::Image();
  bool ok = image->initWithRawData(_pixels.data(), static_cast<ssize_t>(_pixels.size()), _width,
                                   _height, 8, false) &&
            image->saveToFile(path, true);
  image->release();
  if (!ok) {
    kite::log("capture: cannot write %s", path.c_str());
    return "";
  }
  return path;
}
