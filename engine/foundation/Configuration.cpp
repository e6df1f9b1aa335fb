/*
 * Holds engine settings in one shared instance as a string-keyed dictionary of Values. getInstance
 * creates the instance and init adds four build entries. gatherGPUInfo hands the instance to
 * gatherGLCapabilities, and setGLInfo stores the GL strings, limits and extension support both in
 * fields and under "gl." keys. getValue and setValue read and write the dictionary, and getInfo
 * describes the whole of it.
 */
#include "foundation/Configuration.h"

#include <cstring>
#include <new>

#include "foundation/EventCustom.h"
#include "foundation/Macros.h"
#include "foundation/Utils.h"
#include "renderer/GLCapabilities.h"

namespace kite {

const char* Configuration::CONFIG_FILE_LOADED = "config_file_loaded";

Configuration* Configuration::s_sharedConfiguration = nullptr;

// The event is deleted along with the configuration in the destructor.
Configuration::Configuration() { _loadedEvent = new (std::nothrow) EventCustom(CONFIG_FILE_LOADED); }

Configuration::~Configuration() { delete _loadedEvent; }

Configuration* Configuration::getInstance() {
  if (!s_sharedConfiguration) {
    s_sharedConfiguration = new (std::nothrow) Configuration();
    // init runs only when allocation succeeded; a failed allocation leaves the pointer null, so
    // the next call tries again.
    if (s_sharedConfiguration) s_sharedConfiguration->init();
  }
  return s_sharedConfiguration;
}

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
  _valueDict["gl.vendor"] = Value(vendor ? vendor : "");
  _valueDict["gl.renderer"] = Value(renderer ? renderer : "");
  _valueDict["gl.version"] = Value(version ? version : "");
  // Only the pointer is stored; checkForGLExtension searches through it later, so the extension
  // string must stay valid as long as the configuration.
  _glExtensions = extensions;

  _maxTextureSize = maxTextureSize;
  _valueDict["gl.max_texture_size"] = Value(_maxTextureSize);
  _maxTextureUnits = maxTextureUnits;
  _valueDict["gl.max_texture_units"] = Value(_maxTextureUnits);
  _maxSamplesAllowed = maxSamplesAllowed;
  _valueDict["gl.max_samples_allowed"] = Value(_maxSamplesAllowed);

  _supportsETC1 = checkForGLExtension("GL_OES_compressed_ETC1_RGB8_texture");
  _valueDict["gl.supports_ETC1"] = Value(_supportsETC1);
  _supportsS3TC = checkForGLExtension("GL_EXT_texture_compression_s3tc");
  _valueDict["gl.supports_S3TC"] = Value(_supportsS3TC);
  _supportsATITC = checkForGLExtension("GL_AMD_compressed_ATC_texture");
  _valueDict["gl.supports_ATITC"] = Value(_supportsATITC);
  _supportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
  _valueDict["gl.supports_PVRTC"] = Value(_supportsPVRTC);
  // NPOT support is reported as true without checking any extension.
  _supportsNPOT = true;
  _valueDict["gl.supports_NPOT"] = Value(_supportsNPOT);
  _supportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA888");
  _valueDict["gl.supports_BGRA8888"] = Value(_supportsBGRA8888);
  _supportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
  _valueDict["gl.supports_discard_framebuffer"] = Value(_supportsDiscardFramebuffer);
  _supportsShareableVAO = checkForGLExtension("vertex_array_object");
  _valueDict["gl.supports_vertex_array_object"] = Value(_supportsShareableVAO);
}

bool Configuration::checkForGLExtension(const std::string& searchName) const {
  // A plain substring search, so a name also matches inside a longer extension name, and a null
  // list matches nothing.
  return _glExtensions && strstr(_glExtensions, searchName.c_str()) != nullptr;
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const {
  auto it = _valueDict.find(key);
  // A missing key returns a reference to the caller's defaultValue argument itself, valid only as
  // long as that argument.
  return it != _valueDict.end() ? it->second : defaultValue;
}

void Configuration::setValue(const std::string& key, const Value& value) { _valueDict[key] = value; }

std::string Configuration::getInfo() const { return Value(_valueDict).getDescription(); }

}  // namespace kite
