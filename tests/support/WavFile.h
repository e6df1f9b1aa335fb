// A mono 16-bit WAV of silent samples at 22050 Hz, for tests that play sounds.
#pragma once

#include <cstdint>
#include <string>

namespace kite::test {

inline std::string silentWav(uint32_t frames) {
  std::string wav;
  auto u32 = [&wav](uint32_t v) {
    for (int i = 0; i < 4; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&wav](uint16_t v) {
    wav += static_cast<char>(v & 0xFF);
    wav += static_cast<char>(v >> 8);
  };
  wav += "RIFF";
  u32(36 + frames * 2);
  wav += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(44100);
  u16(2);
  u16(16);
  wav += "data";
  u32(frames * 2);
  wav.append(frames * 2, '\0');
  return wav;
}

}  // namespace kite::test
