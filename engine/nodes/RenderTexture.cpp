/*
 * Renders other nodes into an off-screen texture through a framebuffer of its own and shows the
 * result through a child sprite. Drawing is deferred: begin, end, the clear calls and saveToFile
 * only queue custom commands into a render group, and the matching on* methods touch GL later,
 * when the renderer draws them. begin and end must pair; _begun refuses a nested begin or a clear
 * between them. Matrices captured in begin are reloaded in onBegin, and onEnd restores the
 * framebuffer, viewport and matrices that onBegin saved. newImage and clearStencil act on GL at
 * once.
 */
#include "nodes/RenderTexture.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "app/Director.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"
#include "nodes/Camera.h"
#include "nodes/Sprite.h"
#include "platform/GL.h"
#include "platform/GLDraw.h"
#include "renderer/Configuration.h"
#include "renderer/FrameBuffer.h"
#include "renderer/Renderer.h"

namespace kite {

namespace {

bool hasQCOM() { return Configuration::getInstance()->checkForGLExtension("GL_QCOM"); }

std::string lowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A texture of the given size holding zeroed pixels; null on failure.
Texture2D* zeroedTexture(int texW, int texH, Texture2D::PixelFormat format, int contentW, int contentH) {
  // Four bytes per pixel whatever the format; a zero size still asks calloc for one byte so a null
  // result means only allocation failure.
  const size_t bytes = static_cast<size_t>(texW) * static_cast<size_t>(texH) * 4;
  void* data = std::calloc(bytes ? bytes : 1, 1);
  if (!data) return nullptr;
  auto* texture = new (std::nothrow) Texture2D();
  if (texture && !texture->initWithData(data, static_cast<ssize_t>(bytes), format, texW, texH,
                                        Size(static_cast<float>(contentW), static_cast<float>(contentH)))) {
    texture->release();
    texture = nullptr;
  }
  // The zeroed buffer is freed here in every case once initWithData has run.
  std::free(data);
  return texture;
}

}  // namespace

// On init failure the half-built node is deleted rather than autoreleased, so callers get null and
// nothing to release.
RenderTexture* RenderTexture::create(int w, int h, Texture2D::PixelFormat format, uint32_t depthStencilFormat) {
  auto* node = new (std::nothrow) RenderTexture();
  if (node && node->initWithWidthAndHeight(w, h, format, depthStencilFormat)) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

RenderTexture* RenderTexture::create(int w, int h, Texture2D::PixelFormat format) { return create(w, h, format, 0); }

RenderTexture* RenderTexture::create(int w, int h) { return create(w, h, Texture2D::PixelFormat::RGBA8888, 0); }

RenderTexture::RenderTexture() = default;

RenderTexture::~RenderTexture() {
  if (_sprite) _sprite->release();
  if (_texture) _texture->release();
  if (_textureCopy) _textureCopy->release();
  if (_FBO) glDeleteFramebuffers(1, &_FBO);
  if (_depthRenderBuffer) GL::deleteRenderbuffers(1, &_depthRenderBuffer);
}

bool RenderTexture::initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format) {
  return initWithWidthAndHeight(w, h, format, 0);
}

bool RenderTexture::initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format, uint32_t depthStencilFormat) {
  if (w <= 0 || h <= 0) {
    log("RenderTexture: size %d x %d refused", w, h);
    return false;
  }
  auto* director = Director::getInstance();
  const float scale = director->getContentScaleFactor();
  // The rectangles start in points; the viewport is in pixels. For w=100, h=50 at scale 2, pw=200,
  // ph=100.
  _rtTextureRect = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
  _fullRect = _rtTextureRect;
  const int pw = utils::truncateToInt32(static_cast<double>(w) * scale);
  const int ph = utils::truncateToInt32(static_cast<double>(h) * scale);
  _fullviewPort = Rect(0, 0, static_cast<float>(pw), static_cast<float>(ph));

  GLint oldFBO = 0;
  // The caller's framebuffer binding is saved so it can be put back before returning.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);

  int texW = pw, texH = ph;
  // Without non-power-of-two support the texture grows, e.g. 200x100 becomes 256x128, while the
  // content size passed below stays 200x100.
  if (!Configuration::getInstance()->supportsNPOT()) {
    texW = ktNextPOT(pw);
    texH = ktNextPOT(ph);
  }
  const int maxSize = Configuration::getInstance()->getMaxTextureSize();
  // A zero or negative size after scaling or rounding, or one over a known maximum, is refused
  // before any GL object is made.
  if (texW <= 0 || texH <= 0 || (maxSize > 0 && (texW > maxSize || texH > maxSize))) {
    log("RenderTexture: size %d x %d pixels refused (up to %d)", texW, texH, maxSize);
    return false;
  }
  _pixelFormat = format;

  Texture2D* texture = zeroedTexture(texW, texH, format, pw, ph);
  if (!texture) {
    log("RenderTexture: could not make a %d x %d texture", texW, texH);
    return false;
  }
  GLint oldRBO = 0;
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRBO);
  // A second zeroed texture is made only when the configuration reports the GL_QCOM extension;
  // clearWithCopyTexture uses it.
  if (hasQCOM()) {
    _textureCopy = zeroedTexture(texW, texH, format, pw, ph);
    if (!_textureCopy) {
      texture->release();
      return false;
    }
  }

  glGenFramebuffers(1, &_FBO);
  glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
  // With a non-zero depthStencilFormat one renderbuffer serves as depth attachment, and also as
  // stencil attachment only for GL_DEPTH24_STENCIL8_OES.
  if (depthStencilFormat != 0) {
    glGenRenderbuffers(1, &_depthRenderBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, _depthRenderBuffer);
    GL::renderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, texW, texH);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBuffer);
    if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES)
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBuffer);
  }

  texture->setAliasTexParameters();
  // If an earlier init left a texture, its reference is dropped before the new one replaces it.
  if (_texture) _texture->release();
  _texture = texture;  // the reference zeroedTexture made
  setSprite(Sprite::createWithTexture(texture));
  if (_sprite) {
    // The texture's rows are bottom-up relative to the sprite, so it is flipped and drawn with
    // premultiplied alpha.
    _sprite->setFlippedY(true);
    _sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
  }

  // Bindings are restored before the sprite check so a failed sprite does not leave this
  // framebuffer bound.
  glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRBO));
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));
  _autoDraw = false;
  if (!_sprite) return false;
  addChild(_sprite);
  return true;
}

void RenderTexture::setSprite(Sprite* sprite) {
  // Retain before release, so setting the same sprite again cannot free it.
  if (sprite) sprite->retain();
  if (_sprite) _sprite->release();
  _sprite = sprite;
}

void RenderTexture::setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport) {
  _rtTextureRect.origin = rtBegin;
  _fullRect = fullRect;
  _fullviewPort = fullViewport;
}

// The director's projection, narrowed so the window maps onto the texture.
void RenderTexture::applyTextureProjection() {
  // Without a texture there is no size to map onto, so the projection is left alone.
  if (!_texture) return;
  auto* director = Director::getInstance();
  director->setProjection(director->getProjection());
  const Size& texSize = _texture->getContentSizeInPixels();
  const Size winSize = director->getWinSizeInPixels();
  // For a 960x640 window and a 480x320 texture both ratios are 2, giving an ortho box of
  // -0.5..0.5; multiplied onto the projection it narrows the view so the texture covers the
  // window's scale.
  const float widthRatio = winSize.width / texSize.width;
  const float heightRatio = winSize.height / texSize.height;
  Mat4 orthoMatrix;
  Mat4::createOrthographicOffCenter(-1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio, 1.0f / heightRatio,
                                    -1, 1, &orthoMatrix);
  director->multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, orthoMatrix);
}

bool RenderTexture::mayBegin(const char* operation) const {
  if (!_begun) return true;
  log("RenderTexture: %s between begin and end is refused", operation);
  return false;
}

void RenderTexture::begin() {
  if (!mayBegin("begin")) return;
  _begun = true;
  auto* director = Director::getInstance();
  // Both stacks are pushed here and popped in end; their current tops are captured so onBegin can
  // reload them at draw time.
  director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
  _projectionMatrix = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
  director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  _transformMatrix = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

  if (!_keepMatrix) applyTextureProjection();

  Renderer* renderer = director->getRenderer();
  // Commands added after pushGroup go into this group's queue until end pops it, so the whole pass
  // draws at this node's global z order.
  _groupCommand.init(_globalZOrder);
  renderer->addCommand(&_groupCommand);
  renderer->pushGroup(_groupCommand.getRenderQueueID());

  _beginCommand.init(_globalZOrder);
  // Runs at draw time, binding the framebuffer and viewport before any queued child commands.
  _beginCommand.func = [this]() { onBegin(); };
  renderer->addCommand(&_beginCommand);
  // Its commands live in it: a script may let go of it before they are drawn.
  renderer->keepUntilDrawn(this);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
  beginWithClear(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
  beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue) {
  beginWithClear(r, g, b, a, depthValue, stencilValue,
                 GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                   uint32_t flags) {
  // Checked before the setters so a refused call does not overwrite the clear values of a pass
  // already open.
  if (!mayBegin("beginWithClear")) return;
  setClearColor(Color4F(r, g, b, a));
  setClearDepth(depthValue);
  setClearStencil(stencilValue);
  setClearFlags(flags);
  begin();
  // Queued after begin's command, so the clear runs once onBegin has bound this framebuffer.
  _beginWithClearCommand.init(_globalZOrder);
  _beginWithClearCommand.func = [this]() { onClear(); };
  Director::getInstance()->getRenderer()->addCommand(&_beginWithClearCommand);
}

void RenderTexture::end() {
  if (!_begun) {
    log("RenderTexture: end without begin is ignored");
    return;
  }
  _begun = false;
  auto* director = Director::getInstance();
  Renderer* renderer = director->getRenderer();
  // The end command is added before popGroup so it lands inside the group, after every command of
  // the pass.
  _endCommand.init(_globalZOrder);
  _endCommand.func = [this]() { onEnd(); };
  renderer->addCommand(&_endCommand);
  renderer->popGroup();
  director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
  director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void RenderTexture::clear(float r, float g, float b, float a) {
  if (!mayBegin("clear")) return;
  // Color only: the four-argument beginWithClear passes GL_COLOR_BUFFER_BIT alone.
  beginWithClear(r, g, b, a);
  end();
}

void RenderTexture::clearDepth(float depthValue) {
  if (!mayBegin("clearDepth")) return;
  setClearDepth(depthValue);
  begin();
  _clearDepthCommand.init(_globalZOrder);
  _clearDepthCommand.func = [this]() { onClearDepth(); };
  Director::getInstance()->getRenderer()->addCommand(&_clearDepthCommand);
  end();
}

void RenderTexture::clearStencil(int stencilValue) {
  // Runs at once on whatever framebuffer is bound, not through the queue; the previous stencil
  // clear value is read and put back afterwards.
  GLint stencilClearValue = 0;
  glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencilClearValue);
  glClearStencil(stencilValue);
  GL::clear(GL_STENCIL_BUFFER_BIT);
  glClearStencil(stencilClearValue);
}

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  uint32_t flags = processParentFlags(parentTransform, parentFlags);
  auto* director = Director::getInstance();
  director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
  // The sprite shows the texture's current contents; draw then may queue a new pass into it.
  if (_sprite) _sprite->visit(renderer, _modelViewTransform, flags);
  if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
  director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  // Without auto draw, children are drawn only by explicit begin/end calls; inside an open pass a
  // nested one is refused.
  if (!_autoDraw || !mayBegin("auto draw")) return;
  begin();
  _clearCommand.init(_globalZOrder);
  _clearCommand.func = [this]() { onClear(); };
  renderer->addCommand(&_clearCommand);
  sortAllChildren();
  // The sprite is skipped because it displays this texture and cannot be drawn into it.
  for (auto* child : _children)
    if (child != _sprite) child->visit(renderer, transform, flags);
  end();
}

bool RenderTexture::saveToFile(const std::string& filename, bool isRGBA, SaveCallback callback) {
  // The match is case-insensitive and anywhere in the name: "Shot.PNG" and "a.png.jpg" both save
  // as PNG; anything else saves as JPG with isRGBA forced false.
  if (lowerCase(filename).find(".png") != std::string::npos)
    return saveToFile(filename, Image::Format::PNG, isRGBA, std::move(callback));
  return saveToFile(filename, Image::Format::JPG, false, std::move(callback));
}

bool RenderTexture::saveToFile(const std::string& fileName, Image::Format /*format*/, bool isRGBA,
                               SaveCallback callback) {
  // The name is checked before anything is queued; the path joined below is the writable folder
  // plus the name.
  if (!FileUtils::isContainedRelativePath(fileName)) {
    log("RenderTexture: the file name '%s' would leave the writable folder", fileName.c_str());
    return false;
  }
  _saveFileCallback = std::move(callback);
  const std::string fullpath = FileUtils::getInstance()->getWritablePath() + fileName;
  _saveToFileCommand.init(_globalZOrder);
  // The path and flag are captured by value because the command runs later, after this call has
  // returned true.
  _saveToFileCommand.func = [this, fullpath, isRGBA]() { onSaveToFile(fullpath, isRGBA); };
  Director::getInstance()->getRenderer()->addCommand(&_saveToFileCommand);
  return true;
}

void RenderTexture::onSaveToFile(const std::string& fullpath, bool isRGBA) {
  Image* image = newImage(true);
  // The callback runs whether or not the image was made or saved.
  if (image && !image->saveToFile(fullpath, !isRGBA)) log("RenderTexture: could not save '%s'", fullpath.c_str());
  if (_saveFileCallback) _saveFileCallback(this, fullpath);
  if (image) image->release();
}

void RenderTexture::clearWithCopyTexture() {
  if (!_textureCopy) return;
  // Only with the copy texture: it is attached and cleared, then the main texture is reattached;
  // callers bind the framebuffer first.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _textureCopy->getName(), 0);
  GL::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
}

Image* RenderTexture::newImage(bool flipImage) {
  if (!_texture) return nullptr;
  const Size& size = _texture->getContentSizeInPixels();
  const int width = static_cast<int>(size.width);
  const int height = static_cast<int>(size.height);
  auto* image = new (std::nothrow) Image();
  if (!image) return nullptr;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  auto* buffer = static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
  if (!buffer) return image;
  auto* tempData = static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
  if (!tempData) {
    std::free(buffer);
    return image;
  }

  // The current binding goes into _oldFBO and is restored right after the read, so this works
  // outside a begin/end pass.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
  glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
  clearWithCopyTexture();
  // Alignment 1 makes GL pack rows tightly, matching rowBytes = width * 4.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, tempData);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));

  const size_t rowBytes = static_cast<size_t>(width) * 4;
  if (flipImage) {
    // Rows are reversed: for height 3, row 0 takes row 2, row 1 stays, row 2 takes row 0.
    for (int i = 0; i < height; ++i)
      std::memcpy(buffer + static_cast<size_t>(i) * rowBytes,
                  tempData + static_cast<size_t>(height - 1 - i) * rowBytes, rowBytes);
    image->initWithRawData(buffer, static_cast<ssize_t>(bytes), width, height, 8, false);
  } else {
    image->initWithRawData(tempData, static_cast<ssize_t>(bytes), width, height, 8, false);
  }
  std::free(buffer);
  std::free(tempData);
  return image;
}

void RenderTexture::onBegin() {
  auto* director = Director::getInstance();
  // The renderer's current matrices are saved for onEnd, then replaced by those begin captured
  // when the pass was queued.
  _oldProjMatrix = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
  director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, _projectionMatrix);
  _oldTransMatrix = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
  director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _transformMatrix);

  if (!_keepMatrix) applyTextureProjection();

  const float viewPortW = _fullviewPort.size.width;
  const float viewPortH = _fullviewPort.size.height;
  // With default rects the offset is 0 and the viewport is the full pixel size. After
  // setVirtualViewport with rtBegin.x=100, fullRect x=0 width 1000 and viewport width 2000, x =
  // (0-100)*2000/1000 = -200.
  const float viewPortX = (_fullRect.origin.x - _rtTextureRect.origin.x) * viewPortW / _fullRect.size.width;
  const float viewPortY = (_fullRect.origin.y - _rtTextureRect.origin.y) * viewPortH / _fullRect.size.height;
  // A script's rectangle may be empty, infinite or NaN: the cast saturates.
  glViewport(utils::truncateToInt32(viewPortX), utils::truncateToInt32(viewPortY), utils::truncateToInt32(viewPortW),
             utils::truncateToInt32(viewPortH));

  // Saved at draw time, not in begin, so onEnd returns to whatever was bound when the pass ran.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
  glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
  clearWithCopyTexture();
}

void RenderTexture::onEnd() {
  auto* director = Director::getInstance();
  // Undoes onBegin: framebuffer first, then the director's viewport, overridden by the default
  // camera's viewport, then both matrices.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
  director->setViewport();
  const auto& vp = Camera::getDefaultViewport();
  glViewport(utils::truncateToInt32(vp._left), utils::truncateToInt32(vp._bottom), utils::truncateToInt32(vp._width),
             utils::truncateToInt32(vp._height));
  director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, _oldProjMatrix);
  director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _oldTransMatrix);
}

void RenderTexture::onClear() {
  GLfloat oldClearColor[4] = {0, 0, 0, 0};
  GLfloat oldDepthClearValue = 0;
  GLint oldStencilClearValue = 0;
  // Only the clear values for the set bits are read, changed and later restored, leaving the
  // others untouched.
  if (_clearFlags & GL_COLOR_BUFFER_BIT) {
    glGetFloatv(GL_COLOR_CLEAR_VALUE, oldClearColor);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
  }
  if (_clearFlags & GL_DEPTH_BUFFER_BIT) {
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepthClearValue);
    glClearDepthf(_clearDepth);
  }
  if (_clearFlags & GL_STENCIL_BUFFER_BIT) {
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencilClearValue);
    glClearStencil(_clearStencil);
  }
  GL::clear(_clearFlags);
  if (_clearFlags & GL_COLOR_BUFFER_BIT)
    glClearColor(oldClearColor[0], oldClearColor[1], oldClearColor[2], oldClearColor[3]);
  if (_clearFlags & GL_DEPTH_BUFFER_BIT) glClearDepthf(oldDepthClearValue);
  if (_clearFlags & GL_STENCIL_BUFFER_BIT) glClearStencil(oldStencilClearValue);
}

void RenderTexture::onClearDepth() {
  GLfloat depthClearValue = 0;
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depthClearValue);
  glClearDepthf(_clearDepth);
  GL::clear(GL_DEPTH_BUFFER_BIT);
  glClearDepthf(depthClearValue);
}

}  // namespace kite
