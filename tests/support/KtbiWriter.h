// Writes builder documents for the tests: the bit codings, the string table
// and the records, in file order. Also writes what a reader must refuse
// (truncated, oversized counts, documents that embed themselves).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kitebuilder::test {

// Property type numbers as documents carry them.
enum KtbiType : uint32_t {
  kPosition = 0,
  kSize = 1,
  kPoint = 2,
  kPointLock = 3,
  kScaleLock = 4,
  kDegrees = 5,
  kInteger = 6,
  kFloat = 7,
  kFloatVar = 8,
  kCheck = 9,
  kSpriteFrame = 10,
  kTexture = 11,
  kByte = 12,
  kColor3 = 13,
  kColor4FVar = 14,
  kFlip = 15,
  kBlendFunc = 16,
  kFntFile = 17,
  kText = 18,
  kFontTTF = 19,
  kIntegerLabeled = 20,
  kBlock = 21,
  kAnimation = 22,
  kKTBFile = 23,
  kString = 24,
  kBlockControl = 25,
  kFloatScale = 26,
  kFloatXY = 27,
};

// A bit stream written as the reader reads it.
class KtbiBits {
 public:
  void bit(bool on);
  // Elias-gamma code of value + 1, then byte alignment.
  void code(uint64_t value);
  void u(uint32_t value) { code(uint64_t(value) + 1); }
  void s(int32_t value);
  void byte(uint8_t value);
  void raw(const std::string& bytes);
  // The shortest tag for the value (0, 1, -1, 0.5, whole numbers, else 4 bytes).
  void f(float value);
  // Tag byte then the 4 bytes, whatever the value.
  void fBytes(float value, uint8_t tag = 5);
  void align();
  const std::string& bytes() const { return _bytes; }
  size_t size() const { return _bytes.size(); }

 private:
  std::string _bytes;
  int _bit = 0;
};

class KtbiDoc {
 public:
  explicit KtbiDoc(bool scriptControlled = false, uint32_t version = 5)
      : _scriptControlled(scriptControlled), _version(version) {}

  // Index of the string in the table (added once).
  uint32_t index(const std::string& text);
  // Writes a string reference into the body.
  void str(const std::string& text) { body.u(index(text)); }

  // Sequences: count, then each record; auto-play id last.
  struct Callback {
    float time;
    std::string name;
    uint32_t target;
  };
  struct Sound {
    float time;
    std::string file;
    float pitch, pan, gain;
  };
  struct Sequence {
    float duration;
    std::string name;
    uint32_t id;
    int32_t chained = -1;
    std::vector<Callback> callbacks;
    std::vector<Sound> sounds;
  };
  void sequences(const std::vector<Sequence>& list, int32_t autoPlay = -1);
  void noSequences() { sequences({}); }

  // A node record's head: class, controller (script-controlled documents), outlet.
  void node(const std::string& className, uint32_t target = 0, const std::string& outlet = "",
            const std::string& controller = "");
  // Animated sequence blocks: count, then per block beginAnimated + properties.
  void animatedCount(uint32_t count) { body.u(count); }
  void animatedSequence(uint32_t id, uint32_t propertyCount) {
    body.u(id);
    body.u(propertyCount);
  }
  // An animated property's head; its key frames follow (keyframe + value).
  void animatedProperty(const std::string& name, uint32_t type, uint32_t keyframes);
  void keyframe(float time, uint32_t easing, float option = 0);
  // Property list head and one entry's head; the value follows.
  void props(uint32_t regular, uint32_t extra = 0) {
    body.u(regular);
    body.u(extra);
  }
  void prop(uint32_t type, const std::string& name, uint8_t platform = 0);
  void children(uint32_t count) { body.u(count); }
  // A whole leaf record: no outlet, no animation, no properties, no children.
  void leaf(const std::string& className);

  // Header, string table, body.
  std::string finish() const;
  // Header and string table only.
  std::string head() const;

  KtbiBits body;

 private:
  bool _scriptControlled;
  uint32_t _version;
  std::vector<std::string> _strings;
  std::map<std::string, uint32_t> _indexes;
};

// The 23-byte document: one string "KTNode", no sequences, a plain root.
std::string minimalDocument();

}  // namespace kitebuilder::test
