// Engine-wide facts: the build's own keys and, once a GL context exists, the
// GL implementation's capabilities.
#pragma once

#include <string>

#include "foundation/Ref.h"
#include "foundation/Value.h"

namespace kite {

class EventCustom;

// Quality setting of the 3D animation code; 1 is its low setting.
enum class Animate3DQuality { QUALITY_NONE = 0, QUALITY_LOW = 1, QUALITY_HIGH = 2 };

class Configuration : public Ref {
 public:
  static const char* CONFIG_FILE_LOADED;

  static Configuration* getInstance();
  static void destroyInstance();

  ~Configuration() override;

  bool init();

  // Queries GL for its vendor, limits and extensions; needs a current context.
  void gatherGPUInfo();

  // Plain substring search in the gathered extension text.
  bool checkForGLExtension(const std::string& searchName) const;

  // The stored value, or the caller's default (which must outlive the use).
  const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
  void setValue(const std::string& key, const Value& value);

  std::string getInfo() const;

  int getMaxTextureSize() const { return _maxTextureSize; }
  int getMaxTextureUnits() const { return _maxTextureUnits; }
  int getMaxSamplesAllowed() const { return _maxSamplesAllowed; }
  bool supportsNPOT() const { return _supportsNPOT; }
  bool supportsPVRTC() const { return _supportsPVRTC; }
  // ETC1 and S3TC data are always decoded in software here.
  bool supportsETC() const { return false; }
  bool supportsS3TC() const { return false; }
  bool supportsATITC() const { return _supportsATITC; }
  bool supportsBGRA8888() const { return _supportsBGRA8888; }
  bool supportsDiscardFramebuffer() const { return _supportsDiscardFramebuffer; }
  bool supportsShareableVAO() const { return _supportsShareableVAO; }
  int getMaxSupportDirLightInShader() const { return _maxDirLightInShader; }
  int getMaxSupportPointLightInShader() const { return _maxPointLightInShader; }
  int getMaxSupportSpotLightInShader() const { return _maxSpotLightInShader; }
  Animate3DQuality getAnimate3DQuality() const { return _animate3DQuality; }

  // Records the GL facts from already-queried texts and limits; the GL query
  // in gatherGPUInfo feeds it, and tests feed it directly.
  void setGLInfo(const char* vendor, const char* renderer, const char* version,
                 const char* extensions, int maxTextureSize, int maxTextureUnits,
                 int maxSamplesAllowed);

 protected:
  Configuration();

  static Configuration* s_sharedConfiguration;

  int _maxTextureSize = 0;
  bool _supportsPVRTC = false;
  bool _supportsETC1 = false;
  bool _supportsS3TC = false;
  bool _supportsATITC = false;
  bool _supportsNPOT = false;
  bool _supportsBGRA8888 = false;
  bool _supportsDiscardFramebuffer = false;
  bool _supportsShareableVAO = false;
  int _maxSamplesAllowed = 0;
  int _maxTextureUnits = 0;
  const char* _glExtensions = nullptr;  // owned by GL
  int _maxDirLightInShader = 1;
  int _maxPointLightInShader = 1;
  int _maxSpotLightInShader = 1;
  Animate3DQuality _animate3DQuality = Animate3DQuality::QUALITY_LOW;
  ValueMap _valueDict;
  EventCustom* _loadedEvent = nullptr;
};

}  // namespace kite
