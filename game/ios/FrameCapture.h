// Keeps the last presented frame and writes frames as PNG files into a folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FrameCapture {
 public:
  // every: also write each every-th frame (0: only the last one at the end).
  FrameCapture(const std::string& folder, uint64_t every);

  // A presented frame: width × height RGBA pixels, the top row first.
  void onFrame(int width, int height, const unsigned char* rgba);

  // Writes the last frame as "last-frame.png"; its path, or empty when there
  // was no frame or it could not be written (logged).
  std::string writeLastFrame();

  uint64_t getFrameCount() const { return _count; }

 private:
  std::string write(const std::string& name);

  std::string _folder;  // ends with "/"
  uint64_t _every;
  uint64_t _count = 0;
  int _width = 0;
  int _height = 0;
  std::vector<unsigned char> _pixels;
};
