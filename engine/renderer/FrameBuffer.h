// Frame buffers and viewports: the view's default frame buffer, off-screen
// frame buffers with their render targets, and the normalised viewport a
// camera draws into.
#pragma once

#include <cstdint>
#include <set>

#include "foundation/PixelFormat.h"
#include "foundation/Ref.h"
#include "foundation/Types.h"

namespace kite {

class GLView;
class Texture2D;

namespace experimental {

// Left, bottom, width, height in units of the window; the default is all of it.
struct Viewport {
  Viewport() = default;
  Viewport(float left, float bottom, float width, float height)
      : _left(left), _bottom(bottom), _width(width), _height(height) {}

  float _left = 0.0f;
  float _bottom = 0.0f;
  float _width = 1.0f;
  float _height = 1.0f;
};

// A colour or depth-stencil target: a texture or a render buffer.
class RenderTargetBase : public Ref {
 public:
  enum class Type { RenderBuffer, Texture2D };

  Type getType() const { return _type; }
  unsigned int getWidth() const { return _width; }
  unsigned int getHeight() const { return _height; }
  // The texture of a texture target, null otherwise.
  virtual Texture2D* getTexture() const { return nullptr; }
  // The render buffer of a render-buffer target, 0 otherwise.
  virtual uint32_t getBuffer() const { return 0; }

 protected:
  RenderTargetBase(Type type, unsigned int width, unsigned int height)
      : _type(type), _width(width), _height(height) {}

  Type _type;
  unsigned int _width;
  unsigned int _height;
};

// A colour target backed by a texture, sampled after drawing.
class RenderTarget : public RenderTargetBase {
 public:
  static RenderTarget* create(unsigned int width, unsigned int height,
                              PixelFormat format = PixelFormat::RGBA8888);
  ~RenderTarget() override;
  Texture2D* getTexture() const override { return _texture; }

 private:
  RenderTarget(unsigned int width, unsigned int height);
  bool init(PixelFormat format);

  Texture2D* _texture = nullptr;
};

// A target backed by a render buffer of one storage format.
class RenderBufferTarget : public RenderTargetBase {
 public:
  ~RenderBufferTarget() override;
  uint32_t getBuffer() const override { return _buffer; }

 protected:
  RenderBufferTarget(unsigned int width, unsigned int height);
  bool initStorage(uint32_t internalFormat);

  uint32_t _buffer = 0;
};

// A colour target backed by an RGBA render buffer.
class RenderTargetRenderBuffer : public RenderBufferTarget {
 public:
  static RenderTargetRenderBuffer* create(unsigned int width, unsigned int height);

 private:
  using RenderBufferTarget::RenderBufferTarget;
};

// A packed depth and stencil render buffer.
class RenderTargetDepthStencil : public RenderBufferTarget {
 public:
  static RenderTargetDepthStencil* create(unsigned int width, unsigned int height);

 private:
  using RenderBufferTarget::RenderBufferTarget;
};

class FrameBuffer : public Ref {
 public:
  // The view's default frame buffer, made on first use from the frame buffer
  // bound in the GL; null (and not remembered) without a view.
  static FrameBuffer* getOrCreateDefaultFBO(GLView* view);
  static void applyDefaultFBO();
  // Clears every frame buffer in existence.
  static void clearAllFBOs();

  // An off-screen frame buffer of that size, without targets yet.
  static FrameBuffer* create(uint8_t fid, unsigned int width, unsigned int height);

  ~FrameBuffer() override;

  // Binds the frame buffer, attaching changed targets first. False, reported
  // once per change, when the GL finds it incomplete: nothing should be drawn.
  bool applyFBO();
  void clearFBO();

  // Refused on the default frame buffer.
  bool attachRenderTarget(RenderTargetBase* renderTarget);
  bool attachDepthStencilTarget(RenderTargetDepthStencil* renderTarget);

  void setClearColor(const Color4F& color) { _clearColor = color; }
  const Color4F& getClearColor() const { return _clearColor; }
  void setClearDepth(float depth) { _clearDepth = depth; }
  float getClearDepth() const { return _clearDepth; }
  void setClearStencil(int8_t stencil) { _clearStencil = stencil; }
  int8_t getClearStencil() const { return _clearStencil; }

  uint32_t getFBO() const { return _fbo; }
  uint8_t getFID() const { return _fid; }
  unsigned int getWidth() const { return _width; }
  unsigned int getHeight() const { return _height; }
  bool isDefaultFBO() const { return _isDefault; }
  // Whether the GL found it complete when it was last bound.
  bool isComplete() const { return _complete; }
  RenderTargetBase* getRenderTarget() const { return _rt; }
  RenderTargetDepthStencil* getDepthStencilTarget() const { return _rtDepthStencil; }

 private:
  FrameBuffer();
  bool init(uint8_t fid, unsigned int width, unsigned int height);
  bool initWithGLView(GLView* view);

  uint32_t _fbo = 0;
  bool _fboBindingDirty = true;
  Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
  float _clearDepth = 1.0f;
  int8_t _clearStencil = 0;
  unsigned int _width = 0;
  unsigned int _height = 0;
  RenderTargetBase* _rt = nullptr;
  RenderTargetDepthStencil* _rtDepthStencil = nullptr;
  bool _isDefault = false;
  uint8_t _fid = 0;
  bool _complete = true;
  uint32_t _lastStatus = 0;

  static FrameBuffer* _defaultFBO;
  static std::set<FrameBuffer*> _frameBuffers;
};

}  // namespace experimental
}  // namespace kite
