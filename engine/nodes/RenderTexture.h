// A node that draws other nodes into an off-screen texture, shows the
// texture through a sprite and can read it back or save it to a file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Geometry.h"
#include "foundation/Image.h"
#include "foundation/Mat4.h"
#include "foundation/Types.h"
#include "nodes/Node.h"
#include "renderer/GroupCommand.h"
#include "renderer/RenderCommand.h"
#include "renderer/Texture2D.h"

namespace kite {

class Sprite;

class RenderTexture : public Node {
 public:
  static RenderTexture* create(int w, int h, Texture2D::PixelFormat format, uint32_t depthStencilFormat);
  static RenderTexture* create(int w, int h, Texture2D::PixelFormat format);
  static RenderTexture* create(int w, int h);

  RenderTexture();
  ~RenderTexture() override;

  bool initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format);
  bool initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format, uint32_t depthStencilFormat);

  virtual void begin();
  virtual void beginWithClear(float r, float g, float b, float a);
  virtual void beginWithClear(float r, float g, float b, float a, float depthValue);
  virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
  virtual void end();
  virtual void clearDepth(float depthValue);
  virtual void clearStencil(int stencilValue);
  virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                              uint32_t flags);

  void clear(float r, float g, float b, float a);

  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  using SaveCallback = std::function<void(RenderTexture*, const std::string&)>;
  // Queues a save under the writable folder; false (logged) for a name that
  // would leave that folder.
  bool saveToFile(const std::string& filename, bool isRGBA = true, SaveCallback callback = nullptr);
  bool saveToFile(const std::string& filename, Image::Format format, bool isRGBA = true,
                  SaveCallback callback = nullptr);
  // Reads the texture back at once; the caller owns the image (null without a texture).
  Image* newImage(bool flipImage = true);

  void setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport);

  Sprite* getSprite() const { return _sprite; }
  void setSprite(Sprite* sprite);
  uint32_t getClearFlags() const { return _clearFlags; }
  void setClearFlags(uint32_t flags) { _clearFlags = flags; }
  const Color4F& getClearColor() const { return _clearColor; }
  void setClearColor(const Color4F& color) { _clearColor = color; }
  float getClearDepth() const { return _clearDepth; }
  void setClearDepth(float depth) { _clearDepth = depth; }
  int getClearStencil() const { return _clearStencil; }
  void setClearStencil(int stencil) { _clearStencil = stencil; }
  bool isAutoDraw() const { return _autoDraw; }
  void setAutoDraw(bool autoDraw) { _autoDraw = autoDraw; }
  void setKeepMatrix(bool keepMatrix) { _keepMatrix = keepMatrix; }

  // For tests and scripts.
  const Rect& getFullViewport() const { return _fullviewPort; }
  Texture2D* getTexture() const { return _texture; }

 protected:
  void onBegin();
  void onEnd();
  void onClear();
  void onClearDepth();
  void onSaveToFile(const std::string& fullpath, bool isRGBA);
  void clearWithCopyTexture();
  void applyTextureProjection();
  // False (logged) between begin and end.
  bool mayBegin(const char* operation) const;

  bool _keepMatrix = false;
  Rect _rtTextureRect;
  Rect _fullRect;
  Rect _fullviewPort;
  uint32_t _FBO = 0;
  uint32_t _depthRenderBuffer = 0;
  int32_t _oldFBO = 0;
  Texture2D* _texture = nullptr;  // retained: the sprite may be given another
  Texture2D* _textureCopy = nullptr;
  Texture2D::PixelFormat _pixelFormat = Texture2D::PixelFormat::RGBA8888;
  uint32_t _clearFlags = 0;
  Color4F _clearColor{0, 0, 0, 0};
  float _clearDepth = 0.0f;
  int _clearStencil = 0;
  bool _autoDraw = false;
  bool _begun = false;  // between begin and end: a second begin would queue the group into itself
  Sprite* _sprite = nullptr;
  GroupCommand _groupCommand;
  CustomCommand _beginWithClearCommand;
  CustomCommand _clearDepthCommand;
  CustomCommand _clearCommand;
  CustomCommand _beginCommand;
  CustomCommand _endCommand;
  CustomCommand _saveToFileCommand;
  SaveCallback _saveFileCallback;
  Mat4 _oldTransMatrix, _oldProjMatrix;
  Mat4 _transformMatrix, _projectionMatrix;
};

}  // namespace kite
