/*
 * Records uniform and vertex-attribute values for one linked GLProgram and sends them to GL when
 * applied. init builds one UniformValue per uniform, keyed by location and backed by a
 * name-to-location map, and one VertexAttribValue per attribute. Setters find a value and store
 * data, a pointer or a callback in it without touching GL. apply makes the program current,
 * enables and points the attributes, then pushes every uniform. Texture uniforms get units
 * allocated per state, and named auto-bindings are resolved against a bound node by resolvers that
 * register themselves in a shared static list.
 */
#include "renderer/GLProgramState.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "foundation/Mat4.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"
#include "platform/GL.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

namespace kite {

// UniformValue

UniformValue::UniformValue() { std::memset(&_value, 0, sizeof(_value)); }

// Holds raw pointers to the uniform record and the program. The owning GLProgramState retains the
// program and refreshes both pointers in updateUniformsAndAttributes.
UniformValue::UniformValue(Uniform* uniform, GLProgram* glprogram)
    : _uniform(uniform), _glprogram(glprogram) {
  std::memset(&_value, 0, sizeof(_value));
}

void UniformValue::setInt(int value) {
  _value.intValue = value;
  _type = Type::VALUE;
}

void UniformValue::setFloat(float value) {
  _value.floatValue = value;
  _type = Type::VALUE;
}

// Only the pointer is stored, so the array must stay alive and unchanged until apply. size counts
// elements of the uniform's type, not floats.
void UniformValue::setFloatv(ssize_t size, const float* pointer) {
  _value.floatv.pointer = pointer;
  _value.floatv.size = size;
  _type = Type::POINTER;
}

void UniformValue::setVec2(const Vec2& value) {
  std::memcpy(_value.v2Value, &value, sizeof(_value.v2Value));
  _type = Type::VALUE;
}

// For example, three Vec2 give size 3 and are read as six floats by the vec2 array upload in
// apply.
void UniformValue::setVec2v(ssize_t size, const Vec2* pointer) {
  setFloatv(size, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setVec3(const Vec3& value) {
  std::memcpy(_value.v3Value, &value, sizeof(_value.v3Value));
  _type = Type::VALUE;
}

void UniformValue::setVec3v(ssize_t size, const Vec3* pointer) {
  setFloatv(size, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setVec4(const Vec4& value) {
  std::memcpy(_value.v4Value, &value, sizeof(_value.v4Value));
  _type = Type::VALUE;
}

void UniformValue::setVec4v(ssize_t size, const Vec4* pointer) {
  setFloatv(size, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setMat4(const Mat4& value) {
  std::memcpy(_value.matrixValue, value.m, sizeof(_value.matrixValue));
  _type = Type::VALUE;
}

// In apply, the sampler uniform receives the unit, and the texture id is bound on that unit.
void UniformValue::setTexture(uint32_t textureId, uint32_t textureUnit) {
  _value.tex.textureId = textureId;
  _value.tex.textureUnit = textureUnit;
  _type = Type::VALUE;
}

void UniformValue::setCallback(const std::function<void(GLProgram*, Uniform*)>& callback) {
  _callback = callback;
  _type = Type::CALLBACK_FN;
}

// Nothing is sent while either pointer is missing, as with a default-constructed value.
void UniformValue::apply() {
  if (!_uniform || !_glprogram) return;
  const int32_t location = _uniform->location;
  switch (_type) {
    case Type::CALLBACK_FN:
      if (_callback) _callback(_glprogram, _uniform);
      return;
    // Pointer data is uploaded only for float, vec2, vec3 and vec4 uniforms; other uniform types
    // ignore it.
    case Type::POINTER: {
      const auto count = static_cast<unsigned int>(_value.floatv.size);
      const float* pointer = _value.floatv.pointer;
      switch (_uniform->type) {
        case GL_FLOAT: _glprogram->setUniformLocationWith1fv(location, pointer, count); break;
        case GL_FLOAT_VEC2: _glprogram->setUniformLocationWith2fv(location, pointer, count); break;
        case GL_FLOAT_VEC3: _glprogram->setUniformLocationWith3fv(location, pointer, count); break;
        case GL_FLOAT_VEC4: _glprogram->setUniformLocationWith4fv(location, pointer, count); break;
        default: break;
      }
      return;
    }
    // Continues to the single-value upload below.
    case Type::VALUE: break;
  }
  const float* f = _value.v4Value;
  switch (_uniform->type) {
    case GL_INT: _glprogram->setUniformLocationWith1i(location, _value.intValue); break;
    case GL_FLOAT: _glprogram->setUniformLocationWith1f(location, _value.floatValue); break;
    case GL_FLOAT_VEC2: _glprogram->setUniformLocationWith2f(location, f[0], f[1]); break;
    case GL_FLOAT_VEC3: _glprogram->setUniformLocationWith3f(location, f[0], f[1], f[2]); break;
    case GL_FLOAT_VEC4:
      _glprogram->setUniformLocationWith4f(location, f[0], f[1], f[2], f[3]);
      break;
    case GL_FLOAT_MAT4:
      _glprogram->setUniformLocationWithMatrix4fv(location, _value.matrixValue, 1);
      break;
    // The sampler is set to the unit first, then the texture is bound on that same unit.
    case GL_SAMPLER_2D:
      _glprogram->setUniformLocationWith1i(location, static_cast<int32_t>(_value.tex.textureUnit));
      GL::bindTexture2DN(_value.tex.textureUnit, _value.tex.textureId);
      break;
    case GL_SAMPLER_CUBE:
      _glprogram->setUniformLocationWith1i(location, static_cast<int32_t>(_value.tex.textureUnit));
      GL::bindTextureN(_value.tex.textureUnit, _value.tex.textureId, GL_TEXTURE_CUBE_MAP);
      break;
    // Uniform types not listed above are not sent.
    default: break;
  }
}

// VertexAttribValue

VertexAttribValue::VertexAttribValue() = default;

VertexAttribValue::VertexAttribValue(VertexAttrib* vertexAttrib) : _vertexAttrib(vertexAttrib) {}

// Switching to a pointer drops any callback; either setter enables the attribute.
void VertexAttribValue::setPointer(int32_t size, uint32_t type, bool normalized, int32_t stride,
                                   void* pointer) {
  _value.size = size;
  _value.type = type;
  _value.normalized = normalized ? 1 : 0;
  _value.stride = stride;
  _value.pointer = pointer;
  _useCallback = false;
  _callback = nullptr;
  _enabled = true;
}

void VertexAttribValue::setCallback(const std::function<void(VertexAttrib*)>& callback) {
  _callback = callback;
  _useCallback = true;
  _enabled = true;
}

void VertexAttribValue::apply() {
  if (!_enabled || !_vertexAttrib) return;
  if (_useCallback) {
    if (_callback) _callback(_vertexAttrib);
    return;
  }
  // The pointer is passed as given, so GL treats it as an offset when a buffer is bound to
  // GL_ARRAY_BUFFER.
  glVertexAttribPointer(_vertexAttrib->index, _value.size, _value.type, _value.normalized,
                        _value.stride, _value.pointer);
}

// GLProgramState

std::vector<GLProgramState::AutoBindingResolver*> GLProgramState::_customAutoBindingResolvers;

// Each resolver adds itself on construction and removes itself on destruction; applyAutoBinding
// tries them in registration order.
GLProgramState::AutoBindingResolver::AutoBindingResolver() {
  _customAutoBindingResolvers.push_back(this);
}

GLProgramState::AutoBindingResolver::~AutoBindingResolver() {
  auto& list = _customAutoBindingResolvers;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The new state is autoreleased; a null program or a failed init gives nullptr.
GLProgramState* GLProgramState::create(GLProgram* glprogram) {
  if (!glprogram) {
    log("GLProgramState: no program to make a state for");
    return nullptr;
  }
  auto* state = new (std::nothrow) GLProgramState();
  if (state && state->init(glprogram)) {
    state->autorelease();
    return state;
  }
  delete state;
  return nullptr;
}

// Shared through GLProgramStateCache, unlike create, which always makes a new state.
GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* glprogram) {
  if (!glprogram) return nullptr;
  return GLProgramStateCache::getInstance()->getGLProgramState(glprogram);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& glProgramName) {
  GLProgram* glprogram = GLProgramCache::getInstance()->getGLProgram(glProgramName);
  if (!glprogram) return nullptr;
  return getOrCreateWithGLProgram(glprogram);
}

// Looks up, or builds and registers, the program under the key vertex+fragment+defines; the
// returned state is new on every call.
GLProgramState* GLProgramState::getOrCreateWithShaders(const std::string& vertexShader,
                                                       const std::string& fragShader,
                                                       const std::string& compileTimeDefines) {
  GLProgramCache* cache = GLProgramCache::getInstance();
  const std::string key = vertexShader + "+" + fragShader + "+" + compileTimeDefines;
  GLProgram* glprogram = cache->getGLProgram(key);
  // If the lookup gives no program, one is built directly with the defines and stored under the
  // same key, so later calls find it.
  if (!glprogram) {
    glprogram = GLProgram::createWithFilenames(vertexShader, fragShader, compileTimeDefines);
    cache->addGLProgram(glprogram, key);
  }
  return create(glprogram);
}

GLProgramState::GLProgramState() = default;

GLProgramState::~GLProgramState() { KT_SAFE_RELEASE(_glprogram); }

bool GLProgramState::init(GLProgram* glprogram) {
  if (!glprogram) return false;
  // Retained for the state's lifetime and released in the destructor or resetGLProgram.
  glprogram->retain();
  _glprogram = glprogram;
  for (const auto& attrib : glprogram->getVertexAttribs()) {
    _attributes[attrib.first] = VertexAttribValue(glprogram->getVertexAttrib(attrib.first));
  }
  for (const auto& uniform : glprogram->getUniforms()) {
    Uniform* record = glprogram->getUniform(uniform.first);
    // Uniforms are keyed by location; the name map lets the name setters reach the same entry.
    _uniforms[record->location] = UniformValue(record, glprogram);
    _uniformsByName[uniform.first] = record->location;
  }
  return true;
}

GLProgramState* GLProgramState::clone() const {
  auto* copy = new (std::nothrow) GLProgramState();
  if (!copy) return nullptr;
  // The copy needs its own reference, since both destructors release the same program.
  KT_SAFE_RETAIN(_glprogram);
  copy->_glprogram = _glprogram;
  copy->_attributes = _attributes;
  copy->_vertexAttribsFlags = _vertexAttribsFlags;
  copy->_uniformsByName = _uniformsByName;
  copy->_uniforms = _uniforms;
  copy->_uniformAttributeValueDirty = _uniformAttributeValueDirty;
  copy->_textureUnitIndex = _textureUnitIndex;
  copy->_boundTextureUnits = _boundTextureUnits;
  // The node binding is not copied, so the copy resolves its auto-bindings only after
  // setNodeBinding.
  copy->_autoBindings = _autoBindings;
  copy->autorelease();
  return copy;
}

void GLProgramState::updateUniformsAndAttributes() {
  // Runs only while the dirty flag is set. It fetches each record again by name, so stored values
  // follow the program's current records.
  if (!_uniformAttributeValueDirty || !_glprogram) return;
  for (const auto& entry : _uniformsByName) {
    Uniform* record = _glprogram->getUniform(entry.first);
    if (!record) continue;
    UniformValue& value = _uniforms[entry.second];
    value._uniform = record;
    value._glprogram = _glprogram;
  }
  _vertexAttribsFlags = 0;
  for (auto& entry : _attributes) {
    entry.second._vertexAttrib = _glprogram->getVertexAttrib(entry.first);
    if (entry.second._enabled && entry.second._vertexAttrib) {
      // For example, enabled attributes at indices 0 and 2 give flags 0b101, which is 5.
      _vertexAttribsFlags |= 1u << entry.second._vertexAttrib->index;
    }
  }
  _uniformAttributeValueDirty = false;
}

void GLProgramState::apply(const Mat4& modelView) {
  // The program is made current and its built-in uniforms set before the attributes and uniforms
  // are applied.
  applyGLProgram(modelView);
  applyAttributes(true);
  applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView) {
  if (!_glprogram) {
    log("GLProgramState: applied without a program");
    return;
  }
  updateUniformsAndAttributes();
  _glprogram->use();
  _glprogram->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags) {
  updateUniformsAndAttributes();
  // With no attribute bits set, neither enabling nor pointer setup happens.
  if (_vertexAttribsFlags == 0) return;
  // Callers passing false must enable the attributes themselves.
  if (applyAttribFlags) GL::enableVertexAttribs(_vertexAttribsFlags);
  for (auto& attribute : _attributes) attribute.second.apply();
}

void GLProgramState::applyUniforms() {
  updateUniformsAndAttributes();
  for (auto& uniform : _uniforms) uniform.second.apply();
}

void GLProgramState::setGLProgram(GLProgram* glprogram) {
  // The same program keeps all stored values. A different one clears the values and rebuilds them
  // from the new program's attributes and uniforms.
  if (_glprogram == glprogram) return;
  resetGLProgram();
  init(glprogram);
}

void GLProgramState::resetGLProgram() {
  KT_SAFE_RELEASE_NULL(_glprogram);
  _uniforms.clear();
  _attributes.clear();
  // Texture unit allocation restarts at unit 1, and the node binding is dropped.
  _textureUnitIndex = 1;
  _nodeBinding = nullptr;
}

void GLProgramState::setVertexAttribPointer(const std::string& name, int32_t size, uint32_t type,
                                            bool normalized, int32_t stride, void* pointer) {
  VertexAttribValue* value = getVertexAttribValue(name);
  // Unknown attribute names are ignored.
  if (!value || !value->_vertexAttrib) return;
  value->setPointer(size, type, normalized, stride, pointer);
  // Sets the enable bit at once, so apply enables the attribute without waiting for a refresh.
  _vertexAttribsFlags |= 1u << value->_vertexAttrib->index;
}

// Unknown names give nullptr, which every setter treats as a no-op.
UniformValue* GLProgramState::getUniformValue(const std::string& uniformName) {
  updateUniformsAndAttributes();
  const auto location = _uniformsByName.find(uniformName);
  if (location == _uniformsByName.end()) return nullptr;
  const auto value = _uniforms.find(location->second);
  return value == _uniforms.end() ? nullptr : &value->second;
}

UniformValue* GLProgramState::getUniformValue(int32_t uniformLocation) {
  updateUniformsAndAttributes();
  const auto value = _uniforms.find(uniformLocation);
  return value == _uniforms.end() ? nullptr : &value->second;
}

VertexAttribValue* GLProgramState::getVertexAttribValue(const std::string& attributeName) {
  updateUniformsAndAttributes();
  const auto value = _attributes.find(attributeName);
  return value == _attributes.end() ? nullptr : &value->second;
}

// Setters by name and by location share one body: find the value, set it.
#define KT_UNIFORM_SETTER(Name, Arg, Setter)                                      \
  void GLProgramState::Name(const std::string& uniformName, Arg value) {          \
    if (UniformValue* v = getUniformValue(uniformName)) v->Setter(value);         \
  }                                                                               \
  void GLProgramState::Name(int32_t uniformLocation, Arg value) {                 \
    if (UniformValue* v = getUniformValue(uniformLocation)) v->Setter(value);     \
  }
// Each pair of setters does nothing for names or locations that have no uniform.
KT_UNIFORM_SETTER(setUniformInt, int, setInt)
KT_UNIFORM_SETTER(setUniformFloat, float, setFloat)
KT_UNIFORM_SETTER(setUniformVec2, const Vec2&, setVec2)
KT_UNIFORM_SETTER(setUniformVec3, const Vec3&, setVec3)
KT_UNIFORM_SETTER(setUniformVec4, const Vec4&, setVec4)
KT_UNIFORM_SETTER(setUniformMat4, const Mat4&, setMat4)
#undef KT_UNIFORM_SETTER

void GLProgramState::setUniformFloatv(const std::string& uniformName, ssize_t size,
                                      const float* pointer) {
  if (UniformValue* v = getUniformValue(uniformName)) v->setFloatv(size, pointer);
}

// Array setters store only the caller's pointer, as setFloatv does.
#define KT_UNIFORM_ARRAY_SETTER(Name, Elem, Setter)                                         \
  void GLProgramState::Name(const std::string& uniformName, ssize_t size, const Elem* p) {  \
    if (UniformValue* v = getUniformValue(uniformName)) v->Setter(size, p);                 \
  }                                                                                         \
  void GLProgramState::Name(int32_t uniformLocation, ssize_t size, const Elem* p) {         \
    if (UniformValue* v = getUniformValue(uniformLocation)) v->Setter(size, p);             \
  }
KT_UNIFORM_ARRAY_SETTER(setUniformVec2v, Vec2, setVec2v)
KT_UNIFORM_ARRAY_SETTER(setUniformVec3v, Vec3, setVec3v)
KT_UNIFORM_ARRAY_SETTER(setUniformVec4v, Vec4, setVec4v)
#undef KT_UNIFORM_ARRAY_SETTER

int GLProgramState::textureUnitFor(const std::string& uniformName) {
  // A name keeps the first unit it got, so setting a new texture on it reuses that unit.
  const auto bound = _boundTextureUnits.find(uniformName);
  if (bound != _boundTextureUnits.end()) return bound->second;
  // The state cache tracks 16 units and the GL may have fewer.
  int limit = GL::MAX_ACTIVE_TEXTURE;
  const int glUnits = Configuration::getInstance()->getMaxTextureUnits();
  if (glUnits > 0) limit = std::min(limit, glUnits);
  // For example, with 8 units reported and units 1 to 7 already given out, the next index is 8, so
  // the request is refused with -1.
  if (_textureUnitIndex >= limit) {
    log("GLProgramState: no texture unit left for \"%s\" (unit %d, limit %d)", uniformName.c_str(),
        _textureUnitIndex, limit);
    return -1;
  }
  const int unit = _textureUnitIndex++;
  _boundTextureUnits[uniformName] = unit;
  return unit;
}

void GLProgramState::setTextureOn(UniformValue* value, uint32_t textureId) {
  if (!value || !value->_uniform) return;
  // The unit is allocated by uniform name, so setting by location and by name share one unit.
  const int unit = textureUnitFor(value->_uniform->name);
  // When no unit is left, the previous value stays unchanged.
  if (unit < 0) return;
  value->setTexture(textureId, static_cast<uint32_t>(unit));
}

void GLProgramState::setUniformTexture(const std::string& uniformName, uint32_t textureId) {
  setTextureOn(getUniformValue(uniformName), textureId);
}

void GLProgramState::setUniformTexture(int32_t uniformLocation, uint32_t textureId) {
  setTextureOn(getUniformValue(uniformLocation), textureId);
}

void GLProgramState::setUniformTexture(const std::string& uniformName, Texture2D* texture) {
  if (!texture) {
    log("GLProgramState: null texture for \"%s\"", uniformName.c_str());
    return;
  }
  // Only the GL texture name is stored; the Texture2D object itself is not kept.
  setUniformTexture(uniformName, texture->getName());
}

void GLProgramState::setUniformTexture(int32_t uniformLocation, Texture2D* texture) {
  if (!texture) {
    log("GLProgramState: null texture for location %d", uniformLocation);
    return;
  }
  setUniformTexture(uniformLocation, texture->getName());
}

void GLProgramState::setParameterAutoBinding(const std::string& uniformName,
                                             const std::string& autoBinding) {
  // Stored even without a node so setNodeBinding can resolve it later; a later call for the same
  // uniform replaces the binding.
  _autoBindings[uniformName] = autoBinding;
  if (_nodeBinding) applyAutoBinding(uniformName, autoBinding);
}

void GLProgramState::setNodeBinding(Node* node) {
  _nodeBinding = node;
  if (!node) return;  // bindings resolve against a node
  // Every stored binding is resolved again for each new node.
  for (const auto& binding : _autoBindings) applyAutoBinding(binding.first, binding.second);
}

void GLProgramState::applyAutoBinding(const std::string& uniformName,
                                      const std::string& autoBinding) {
  for (AutoBindingResolver* resolver : _customAutoBindingResolvers) {
    // The first resolver that returns true ends the search; if none does, the binding stays
    // unresolved.
    if (resolver->resolveAutoBinding(this, _nodeBinding, uniformName, autoBinding)) return;
  }
}

}  // namespace kite
