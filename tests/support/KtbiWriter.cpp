/*
 * Writes "ibkt" documents for tests. KtbiBits packs bits into bytes, least significant bit first,
 * and adds Elias-gamma integer codes, byte-aligned bytes and tagged floats. KtbiDoc writes its
 * sections into body while index() interns strings for the table that head() writes. finish() puts
 * the head, which holds the magic, version, script flag and string table, in front of the body, so
 * strings may still be added while the body is being written.
 */
#include "support/KtbiWriter.h"

#include <cmath>
#include <cstring>

namespace kitebuilder::test {

// A new byte is appended whenever the bit position is 0, and align() forces that for the next
// write.
void KtbiBits::bit(bool on) {
  if (_bit == 0) _bytes.push_back('\0');
  if (on) _bytes.back() = char(uint8_t(_bytes.back()) | (1u << _bit));
  _bit = (_bit + 1) % 8;
}

// Elias gamma with n = floor(log2 value): n zero bits, then the n + 1 binary digits of value from
// the top. 5 gives 0,0,1,0,1, stored as byte 0x14, and the writer then realigns.
void KtbiBits::code(uint64_t value) {
  int n = 0;
  while ((value >> (n + 1)) != 0) ++n;
  for (int i = 0; i < n; ++i) bit(false);
  bit(true);
  for (int i = n - 1; i >= 0; --i) bit((value >> i) & 1);
  align();
}

// Maps to a positive code: v > 0 gives 2v + 1, v < 0 gives 2|v| and 0 gives 1, so -1 becomes 2 and
// 1 becomes 3. Widening to int64_t first keeps INT32_MIN from overflowing.
void KtbiBits::s(int32_t value) {
  if (value > 0)
    code(uint64_t(value) * 2 + 1);
  else if (value < 0)
    code(uint64_t(-int64_t(value)) * 2);
  else
    code(1);
}

void KtbiBits::align() { _bit = 0; }

void KtbiBits::byte(uint8_t value) {
  align();
  _bytes.push_back(char(value));
}

void KtbiBits::raw(const std::string& bytes) {
  align();
  _bytes += bytes;
}

// Tags 0 to 3 stand alone for +0, 1, -1 and 0.5. Other whole values below 1e9 in magnitude take
// tag 4 and a signed code, so 3.0f writes 4 and then 0x1C. NaN, infinities and fractions go out as
// raw bits.
void KtbiBits::f(float value) {
  if (value == 0.0f && !std::signbit(value)) return byte(0);
  if (value == 1.0f) return byte(1);
  if (value == -1.0f) return byte(2);
  if (value == 0.5f) return byte(3);
  if (value == std::trunc(value) && std::fabs(value) < 1e9f) {
    byte(4);
    s(int32_t(value));
    return;
  }
  fBytes(value);
}

void KtbiBits::fBytes(float value, uint8_t tag) {
  byte(tag);
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 4; ++i) byte(uint8_t(bits >> (8 * i)));
}

uint32_t KtbiDoc::index(const std::string& text) {
  auto it = _indexes.find(text);
  if (it != _indexes.end()) return it->second;
  uint32_t at = uint32_t(_strings.size());
  _strings.push_back(text);
  _indexes.emplace(text, at);
  return at;
}

void KtbiDoc::sequences(const std::vector<Sequence>& list, int32_t autoPlay) {
  body.u(uint32_t(list.size()));
  for (const Sequence& sequence : list) {
    body.f(sequence.duration);
    str(sequence.name);
    body.u(sequence.id);
    body.s(sequence.chained);
    body.u(uint32_t(sequence.callbacks.size()));
    for (const Callback& c : sequence.callbacks) {
      body.f(c.time);
      str(c.name);
      body.u(c.target);
    }
    body.u(uint32_t(sequence.sounds.size()));
    for (const Sound& sound : sequence.sounds) {
      body.f(sound.time);
      str(sound.file);
      body.f(sound.pitch);
      body.f(sound.pan);
      body.f(sound.gain);
    }
  }
  body.s(autoPlay);
}

// The controller is written only in script-controlled documents and the outlet only for a nonzero
// target, so a reader must apply the same conditions.
void KtbiDoc::node(const std::string& className, uint32_t target, const std::string& outlet,
                   const std::string& controller) {
  str(className);
  if (_scriptControlled) str(controller);
  body.u(target);
  if (target != 0) str(outlet);
}

void KtbiDoc::animatedProperty(const std::string& name, uint32_t type, uint32_t keyframes) {
  str(name);
  body.u(type);
  body.u(keyframes);
}

void KtbiDoc::keyframe(float time, uint32_t easing, float option) {
  body.f(time);
  body.u(easing);
  if (easing >= 2 && easing <= 7) body.f(option);
}

void KtbiDoc::prop(uint32_t type, const std::string& name, uint8_t platform) {
  body.u(type);
  str(name);
  body.byte(platform);
}

void KtbiDoc::leaf(const std::string& className) {
  node(className);
  animatedCount(0);
  props(0);
  children(0);
}

// Each length takes two bytes, high byte first, so a 300-byte string is prefixed with 01 2C.
std::string KtbiDoc::head() const {
  KtbiBits out;
  out.raw("ibkt");
  out.u(_version);
  out.byte(_scriptControlled ? 1 : 0);
  out.u(uint32_t(_strings.size()));
  for (const std::string& text : _strings) {
    out.byte(uint8_t(text.size() >> 8));
    out.byte(uint8_t(text.size()));
    out.raw(text);
  }
  return out.bytes();
}

std::string KtbiDoc::finish() const { return head() + body.bytes(); }

// The length comes from sizeof, so any zero bytes inside the table are kept.
std::string minimalDocument() {
  static const unsigned char kBytes[] = {0x69, 0x62, 0x6B, 0x74, 0x0C, 0x00, 0x02, 0x00, 0x06, 0x4B, 0x54, 0x4E,
                                         0x6F, 0x64, 0x65, 0x01, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01};
  return std::string(reinterpret_cast<const char*>(kBytes), sizeof kBytes);
}

}  // namespace kitebuilder::test
