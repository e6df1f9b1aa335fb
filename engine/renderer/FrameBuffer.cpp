/*
 * Off-screen and default frame buffers with their colour and depth-stencil targets. Every created
 * object ends with finishCreate: it is autoreleased on success and deleted on failure. Each
 * FrameBuffer registers itself in a static set so that clearAllFBOs reaches all of them. Targets
 * are attached lazily: the attach calls only set a dirty flag, and applyFBO binds, attaches and
 * checks completeness on every bind. The default frame buffer wraps whichever GL frame buffer is
 * bound when it is first requested.
 */
#include "renderer/FrameBuffer.h"

#include <new>

#include "foundation/Log.h"
#include "foundation/Macros.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/Configuration.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

namespace kite {
namespace experimental {

namespace {

template <typename T>
T* finishCreate(T* made, bool ok) {
  if (made && ok) {
    made->autorelease();
    return made;
  }
  // A failed object was never autoreleased, so it is deleted outright; deleting null does nothing.
  delete made;
  return nullptr;
}

}  // namespace

// Render targets

RenderTarget::RenderTarget(unsigned int width, unsigned int height)
    : RenderTargetBase(Type::Texture2D, width, height) {}

RenderTarget::~RenderTarget() { KT_SAFE_RELEASE(_texture); }

RenderTarget* RenderTarget::create(unsigned int width, unsigned int height, PixelFormat format) {
  auto* target = new (std::nothrow) RenderTarget(width, height);
  return finishCreate(target, target && target->init(format));
}

bool RenderTarget::init(PixelFormat format) {
  _texture = new (std::nothrow) Texture2D();
  if (!_texture) return false;
  const Size size(static_cast<float>(_width), static_cast<float>(_height));
  // Allocates texture storage of the target's size with no pixel data.
  return _texture->initWithData(nullptr, 0, format, static_cast<int>(_width),
                                static_cast<int>(_height), size);
}

RenderBufferTarget::RenderBufferTarget(unsigned int width, unsigned int height)
    : RenderTargetBase(Type::RenderBuffer, width, height) {}

RenderBufferTarget::~RenderBufferTarget() {
  if (_buffer) GL::deleteRenderbuffers(1, &_buffer);
}

bool RenderBufferTarget::initStorage(uint32_t internalFormat) {
  // Drains earlier GL errors so that the check below sees only errors from these calls.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint previous = 0;
  // The previous binding is saved and then restored, so the caller's render-buffer binding is
  // unchanged.
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
  glGenRenderbuffers(1, &_buffer);
  glBindRenderbuffer(GL_RENDERBUFFER, _buffer);
  GL::renderbufferStorage(GL_RENDERBUFFER, internalFormat, static_cast<GLsizei>(_width),
                        static_cast<GLsizei>(_height));
  glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous));
  // On failure the name stays in _buffer, and the destructor deletes it when finishCreate discards
  // the target.
  if (glGetError() != GL_NO_ERROR) {
    log("FrameBuffer: no %u x %u render buffer of format 0x%04X", _width, _height, internalFormat);
    return false;
  }
  return true;
}

RenderTargetRenderBuffer* RenderTargetRenderBuffer::create(unsigned int width, unsigned int height) {
  auto* target = new (std::nothrow) RenderTargetRenderBuffer(width, height);
  // Uses RGBA8 storage when the GL offers it and falls back to RGBA4 otherwise.
  const bool rgba8 = Configuration::getInstance()->checkForGLExtension("GL_OES_rgb8_rgba8");
  return finishCreate(target, target && target->initStorage(rgba8 ? GL_RGBA8_OES : GL_RGBA4));
}

RenderTargetDepthStencil* RenderTargetDepthStencil::create(unsigned int width, unsigned int height) {
  auto* target = new (std::nothrow) RenderTargetDepthStencil(width, height);
  // A single packed buffer; applyFBO attaches it at both the depth and the stencil points.
  return finishCreate(target, target && target->initStorage(GL_DEPTH24_STENCIL8_OES));
}

// Frame buffers

FrameBuffer* FrameBuffer::_defaultFBO = nullptr;
// Every live FrameBuffer, the default one included: the constructor inserts it and the destructor
// erases it.
std::set<FrameBuffer*> FrameBuffer::_frameBuffers;

FrameBuffer::FrameBuffer() { _frameBuffers.insert(this); }

FrameBuffer::~FrameBuffer() {
  // The default frame buffer wraps a GL object it did not create, so nothing is deleted for it.
  if (!_isDefault) {
    KT_SAFE_RELEASE_NULL(_rt);
    KT_SAFE_RELEASE_NULL(_rtDepthStencil);
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
    _fbo = 0;
  }
  _frameBuffers.erase(this);
  // Forgetting the default lets the next getOrCreateDefaultFBO build a new one.
  if (_defaultFBO == this) _defaultFBO = nullptr;
}

FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(GLView* view) {
  if (_defaultFBO) return _defaultFBO;
  auto* made = new (std::nothrow) FrameBuffer();
  if (!made) return nullptr;
  if (!made->initWithGLView(view)) {
    delete made;
    return nullptr;
  }
  made->autorelease();
  _defaultFBO = made;
  return made;
}

bool FrameBuffer::initWithGLView(GLView* view) {
  if (!view) return false;
  GLint bound = 0;
  // Adopts the binding at this moment, so the view's frame buffer must be bound when this is first
  // called. Width and height stay 0.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  _fbo = static_cast<uint32_t>(bound);
  _isDefault = true;
  return true;
}

FrameBuffer* FrameBuffer::create(uint8_t fid, unsigned int width, unsigned int height) {
  auto* made = new (std::nothrow) FrameBuffer();
  return finishCreate(made, made && made->init(fid, width, height));
}

bool FrameBuffer::init(uint8_t fid, unsigned int width, unsigned int height) {
  // A zero size is refused before any GL name is generated.
  if (width == 0 || height == 0) {
    log("FrameBuffer %u: a size of %u x %u holds nothing", fid, width, height);
    return false;
  }
  _fid = fid;
  _width = width;
  _height = height;
  glGenFramebuffers(1, &_fbo);
  return _fbo != 0;
}

void FrameBuffer::applyDefaultFBO() {
  if (_defaultFBO) _defaultFBO->applyFBO();
}

void FrameBuffer::clearAllFBOs() {
  for (FrameBuffer* frameBuffer : _frameBuffers) frameBuffer->clearFBO();
}

bool FrameBuffer::applyFBO() {
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  // Attachments are redone only on the first bind or after an attach call.
  if (!_isDefault && _fboBindingDirty) {
    if (_rt && _rt->getType() == RenderTargetBase::Type::Texture2D) {
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                             _rt->getTexture()->getName(), 0);
      GL::setTextureOpaque(_rt->getTexture()->getName(), false);
    } else {
      // A null target attaches 0, which detaches the colour point.
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                _rt ? _rt->getBuffer() : 0);
    }
    const uint32_t depthStencil = _rtDepthStencil ? _rtDepthStencil->getBuffer() : 0;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    _fboBindingDirty = false;
  }
  // GL ES 2 wants all attachments of one size; some drivers let it pass, so
  // the rule is checked here as well.
  const bool sizesDiffer = _rt && _rtDepthStencil &&
                           (_rt->getWidth() != _rtDepthStencil->getWidth() ||
                            _rt->getHeight() != _rtDepthStencil->getHeight());
  // For example, a 256 x 256 colour target with a 512 x 512 depth-stencil target fails without
  // asking the GL.
  const uint32_t status = sizesDiffer ? GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS
                                      : glCheckFramebufferStatus(GL_FRAMEBUFFER);
  _complete = status == GL_FRAMEBUFFER_COMPLETE;
  // _lastStatus starts at 0, so a buffer that stays incomplete is logged once, and again only when
  // its status changes.
  if (!_complete && status != _lastStatus) {
    log("FrameBuffer %u (GL %u): incomplete, status 0x%04X; nothing is drawn into it", _fid, _fbo,
        status);
  }
  _lastStatus = status;
  return _complete;
}

void FrameBuffer::clearFBO() {
  // Clears colour, depth and stencil only when the frame buffer is complete.
  if (applyFBO()) {
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClearDepthf(_clearDepth);
    glClearStencil(_clearStencil);
    GL::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  // Afterwards the default frame buffer, if there is one, is left bound; clearAllFBOs relies on
  // this between buffers.
  applyDefaultFBO();
}

bool FrameBuffer::attachRenderTarget(RenderTargetBase* renderTarget) {
  if (_isDefault) {
    log("FrameBuffer: the default frame buffer takes no render target");
    return false;
  }
  // A texture target without a texture is refused before anything is retained.
  if (renderTarget && renderTarget->getType() == RenderTargetBase::Type::Texture2D &&
      !renderTarget->getTexture()) {
    log("FrameBuffer %u: texture target without a texture", _fid);
    return false;
  }
  // Retaining before releasing keeps a re-attached target alive; null detaches.
  KT_SAFE_RETAIN(renderTarget);
  KT_SAFE_RELEASE(_rt);
  _rt = renderTarget;
  _fboBindingDirty = true;
  return true;
}

bool FrameBuffer::attachDepthStencilTarget(RenderTargetDepthStencil* renderTarget) {
  if (_isDefault) {
    log("FrameBuffer: the default frame buffer takes no depth-stencil target");
    return false;
  }
  KT_SAFE_RETAIN(renderTarget);
  KT_SAFE_RELEASE(_rtDepthStencil);
  _rtDepthStencil = renderTarget;
  _fboBindingDirty = true;
  return true;
}

}  // namespace experimental
}  // namespace kite
