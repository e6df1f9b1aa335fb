/*
 * A lazily made singleton that holds a dictionary of build keys and GL facts. setGLInfo stores the
 * limits and extension flags both as typed fields and as mirrored dictionary keys, finds each
 * extension by substring search, and then publishes the texture capabilities that image decoding
 * relies on. gatherGPUInfo hands the GL query to gatherGLCapabilities.
 */
#include "renderer/Configuration.h"

#include <cstring>
#include <new>

#include "foundation/EventCustom.h"
#include "foundation/Macros.h"
#include "foundation/RenderEnvironment.h"
#include "foundation/Utils.h"
#include "renderer/GLCapabilities.h"

namespace kite {

const char* Configuration::CONFIG_FILE_LOADED = "config_file_loaded";

Configuration* Configuration::s_sharedConfiguration = nullptr;

// The loaded event is made once per instance and may be null if allocation fails.
Configuration::Configuration() { _loadedEvent = new (std::nothrow) EventCustom(CONFIG_FILE_LOADED); }

Configuration::~Configuration() { delete _loadedEvent; }

Configuration* Configuration::getInstance() {
  // The first call makes and initialises the instance; every later call returns that same
  // instance.
  if (!s_sharedConfiguration) {
    s_sharedConfiguration = new (std::nothrow) Configuration();
    if (s_sharedConfiguration) s_sharedConfiguration->init();
  }
  return s_sharedConfiguration;
}

// Releases the instance and nulls the pointer, so the next getInstance builds a fresh one.
void Configuration::destroyInstance() { KT_SAFE_RELEASE_NULL(s_sharedConfiguration); }

bool Configuration::init() {
  _valueDict["kite.x.version"] = Value(kiteVersion());
  _valueDict["kite.x.compiled_with_profiler"] = Value(false);
  _valueDict["kite.x.compiled_with_gl_state_cache"] = Value(true);
  _valueDict["kite.x.build_type"] = Value("RELEASE");
  return true;
}

void Configuration::gatherGPUInfo() { gatherGLCapabilities(this); }

void Configuration::setGLInfo(const char* vendor, const char* renderer, const char* version,
                              const char* extensions, int maxTextureSize, int maxTextureUnits,
                              int maxSamplesAllowed) {
  // A null text is stored as an empty string.
  _valueDict["gl.vendor"] = Value(vendor ? vendor : "");
  _valueDict["gl.renderer"] = Value(renderer ? renderer : "");
  _valueDict["gl.version"] = Value(version ? version : "");
  // Only the pointer is kept, so the extension text must stay alive for later checkForGLExtension
  // calls.
  _glExtensions = extensions;

  _maxTextureSize = maxTextureSize;
  _valueDict["gl.max_texture_size"] = Value(_maxTextureSize);
  _maxTextureUnits = maxTextureUnits;
  _valueDict["gl.max_texture_units"] = Value(_maxTextureUnits);
  _maxSamplesAllowed = maxSamplesAllowed;
  _valueDict["gl.max_samples_allowed"] = Value(_maxSamplesAllowed);

  // Each entry ties a dictionary key, a search text and a member flag, so the loop below fills
  // both stores in step.
  static const struct {
    const char* key;
    const char* extension;
    bool Configuration::*flag;
  } kExtensionFlags[] = {
      {"gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture", &Configuration::_supportsETC1},
      {"gl.supports_S3TC", "GL_EXT_texture_compression_s3tc", &Configuration::_supportsS3TC},
      {"gl.supports_ATITC", "GL_AMD_compressed_ATC_texture", &Configuration::_supportsATITC},
      {"gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc", &Configuration::_supportsPVRTC},
      // The search text is one '8' short of the extension; a substring still matches.
      {"gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA888", &Configuration::_supportsBGRA8888},
      {"gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer",
       &Configuration::_supportsDiscardFramebuffer},
      // No vendor prefix: any vertex-array-object extension counts.
      {"gl.supports_vertex_array_object", "vertex_array_object", &Configuration::_supportsShareableVAO},
  };
  for (const auto& entry : kExtensionFlags) {
    // For example, extension text containing "GL_OES_vertex_array_object" sets
    // _supportsShareableVAO and "gl.supports_vertex_array_object" to true.
    this->*entry.flag = checkForGLExtension(entry.extension);
    _valueDict[entry.key] = Value(this->*entry.flag);
  }
  // NPOT is reported as supported whatever the extensions say.
  _supportsNPOT = true;
  _valueDict["gl.supports_NPOT"] = Value(_supportsNPOT);

  // What image decoding may hand to GL as it is.
  TextureCapabilities capabilities;
  capabilities.npot = supportsNPOT();
  capabilities.pvrtc = supportsPVRTC();
  // supportsETC and supportsS3TC always return false, so the ETC1 and S3TC flags reach only the
  // dictionary and never the capabilities.
  capabilities.etc = supportsETC();
  capabilities.s3tc = supportsS3TC();
  capabilities.atitc = supportsATITC();
  capabilities.bgra8888 = supportsBGRA8888();
  capabilities.maxTextureSize = _maxTextureSize;
  setTextureCapabilities(capabilities);
}

bool Configuration::checkForGLExtension(const std::string& searchName) const {
  // False when no extension text was given; otherwise any substring matches, including a prefix of
  // a longer name.
  return _glExtensions && strstr(_glExtensions, searchName.c_str()) != nullptr;
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const {
  auto it = _valueDict.find(key);
  return it != _valueDict.end() ? it->second : defaultValue;
}

void Configuration::setValue(const std::string& key, const Value& value) { _valueDict[key] = value; }

// Describes a Value built over the whole dictionary.
std::string Configuration::getInfo() const { return Value(_valueDict).getDescription(); }

}  // namespace kite
