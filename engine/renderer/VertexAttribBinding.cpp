/*
 * Links a mesh part's interleaved vertex layout to a program's attributes. create returns an
 * existing binding for the same source and program state from a static list, where entries are
 * added on creation and removed in the destructor. Otherwise init retains both, maps each program
 * attribute by name, gives each mesh attribute its byte offset and records set attribute indices
 * as bits. Where shareable VAOs are supported, that state is recorded once into a VAO, so bind
 * only binds it; otherwise bind rebinds the buffers and reapplies every pointer on each call.
 */
#include "renderer/VertexAttribBinding.h"

#include <algorithm>
#include <new>
#include <vector>

#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "platform/GL.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/MeshVertexSource.h"
#include "renderer/VertexIndexBuffer.h"

namespace kite {

namespace {

// Live bindings in creation order; not retained.
std::vector<VertexAttribBinding*>& bindingCache() {
  // Plain pointers; each binding removes itself in its destructor, so no entry outlives its
  // object.
  static std::vector<VertexAttribBinding*> cache;
  return cache;
}

// Queried from the GL on the first init and only checked to be positive.
int32_t s_maxVertexAttribs = 0;

// The index is the mesh attribute kind, as attributeName reads it.
const char* const kAttributeNames[] = {
    "a_position",  "a_color",  "a_texCoord",    "a_texCoord1",  "a_texCoord2",
    "a_texCoord3", "a_normal", "a_blendWeight", "a_blendIndex",
};

bool useVAO() { return Configuration::getInstance()->supportsShareableVAO(); }

}  // namespace

const char* VertexAttribBinding::attributeName(int kind) {
  // Out-of-range kinds such as -1 or 9 give null.
  if (kind < 0 || kind >= static_cast<int>(sizeof(kAttributeNames) / sizeof(kAttributeNames[0]))) {
    return nullptr;
  }
  return kAttributeNames[kind];
}

VertexAttribBinding* VertexAttribBinding::create(MeshVertexSource* source,
                                                 GLProgramState* glProgramState) {
  if (!source || !glProgramState || !glProgramState->getGLProgram()) {
    log("VertexAttribBinding: a mesh part and a program state with a program are needed");
    return nullptr;
  }
  for (VertexAttribBinding* b : bindingCache()) {
    // A hit is returned without being retained again.
    if (b->_source == source && b->_glProgramState == glProgramState) return b;
  }
  auto* binding = new (std::nothrow) VertexAttribBinding();
  if (!binding) return nullptr;
  if (!binding->init(source, glProgramState)) {
    delete binding;
    return nullptr;
  }
  // Listed only after a successful init, so later calls never find a failed binding.
  binding->autorelease();
  bindingCache().push_back(binding);
  return binding;
}

VertexAttribBinding::~VertexAttribBinding() {
  auto& cache = bindingCache();
  // Removing itself here keeps create from handing out a deleted binding.
  auto it = std::find(cache.begin(), cache.end(), this);
  if (it != cache.end()) cache.erase(it);
  KT_SAFE_RELEASE(_source);
  KT_SAFE_RELEASE(_glProgramState);
  _attributes.clear();
  if (_handle) {
    glDeleteVertexArraysOES(1, &_handle);
    _handle = 0;
  }
}

bool VertexAttribBinding::init(MeshVertexSource* source, GLProgramState* glProgramState) {
  // Checked only while unset, so an init after a failed query asks the GL again.
  if (s_maxVertexAttribs == 0) {
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &s_maxVertexAttribs);
    if (s_maxVertexAttribs <= 0) {
      s_maxVertexAttribs = 0;
      log("VertexAttribBinding: the GL reports no vertex attributes");
      return false;
    }
  }
  _source = source;
  _source->retain();
  _glProgramState = glProgramState;
  _glProgramState->retain();
  parseAttributes();

  const std::vector<MeshVertexAttrib>* attribs = source->getVertexAttribs();
  VertexBuffer* vertexBuffer = source->getVertexBuffer();
  // With no vertex buffer the stride is 0, which GL reads as tightly packed.
  const int stride = vertexBuffer ? vertexBuffer->getSizePerVertex() : 0;
  if (attribs) {
    // Attributes lie back to back; one the program lacks still takes its room.
    uintptr_t offset = 0;
    for (const MeshVertexAttrib& a : *attribs) {
      if (const char* name = attributeName(a.vertexAttrib)) {
        setVertexAttribPointer(name, a.size, a.type, false, stride,
                               reinterpret_cast<void*>(offset));
      }
      // A 12-byte position followed by 16 bytes of colour puts the colour at offset 12 and the
      // next attribute at 28.
      offset += static_cast<uintptr_t>(a.attribSizeBytes);
    }
  }

  if (useVAO()) {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glGenVertexArraysOES(1, &_handle);
    // The element buffer binding and attribute pointers set while this VAO is bound become part of
    // it.
    GL::bindVAO(_handle);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer ? vertexBuffer->getVBO() : 0);
    for (uint32_t bit = 0; bit < 32; ++bit) {
      // Bit n enables attribute index n.
      if (_vertexAttribsFlags & (1u << bit)) glEnableVertexAttribArray(bit);
    }
    IndexBuffer* indexBuffer = source->getIndexBuffer();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer ? indexBuffer->getVBO() : 0);
    // Pointers are applied while the vertex buffer is bound, so their offsets refer to that
    // buffer.
    for (auto& entry : _attributes) entry.second.apply();
    GL::bindVAO(0);
  }
  return true;
}

void VertexAttribBinding::parseAttributes() {
  _attributes.clear();
  _vertexAttribsFlags = 0;
  GLProgram* program = _glProgramState->getGLProgram();
  // Every attribute the program declares gets an entry, whether or not the mesh supplies it.
  for (const auto& entry : program->getVertexAttribs()) {
    VertexAttrib* attrib = program->getVertexAttrib(entry.first);
    _attributes.emplace(entry.first, VertexAttribValue(attrib));
  }
}

void VertexAttribBinding::setVertexAttribPointer(const std::string& name, int32_t size,
                                                 uint32_t type, bool normalized, int32_t stride,
                                                 void* pointer) {
  auto it = _attributes.find(name);
  if (it == _attributes.end()) return;
  it->second.setPointer(size, type, normalized, stride, pointer);
  const VertexAttrib* attrib = it->second.getVertexAttrib();
  // Only indices below 32 fit the 32-bit mask.
  if (attrib && attrib->index < 32) _vertexAttribsFlags |= 1u << attrib->index;
}

void VertexAttribBinding::bind() {
  if (_handle) {
    GL::bindVAO(_handle);
    return;
  }
  VertexBuffer* vertexBuffer = _source->getVertexBuffer();
  IndexBuffer* indexBuffer = _source->getIndexBuffer();
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer ? vertexBuffer->getVBO() : 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer ? indexBuffer->getVBO() : 0);
  // Without a VAO the enabled set is passed as a mask on each bind.
  GL::enableVertexAttribs(_vertexAttribsFlags);
  for (auto& entry : _attributes) entry.second.apply();
}

void VertexAttribBinding::unbind() {
  if (_handle) {
    GL::bindVAO(0);
  } else {
    // Attribute arrays stay enabled here; the next bind passes its own mask.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
}

}  // namespace kite
