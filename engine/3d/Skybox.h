// Paints a 3D view's background from a cube texture: the sky turns with the
// visiting camera but never moves with it, and shows only where nothing
// nearer was drawn.
#pragma once

#include <string>

#include "nodes/Node.h"
#include "platform/GL.h"
#include "renderer/RenderCommand.h"

namespace kite {

class TextureCube;

class Skybox : public Node {
 public:
  static Skybox* create();
  static Skybox* create(const std::string& positiveX, const std::string& negativeX,
                        const std::string& positiveY, const std::string& negativeY,
                        const std::string& positiveZ, const std::string& negativeZ);

  bool init() override;
  bool init(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
            const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ);

  // Refused (logged) before init(); null draws nothing.
  void setTexture(TextureCube* texture);
  TextureCube* getTexture() const { return _cubeTexture; }

  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  // Recreates the GL objects after the context was lost.
  void reload();

  Skybox();
  ~Skybox() override;

 protected:
  void initBuffers();
  void deleteBuffers();
  void onDraw(const Mat4& transform, uint32_t flags);

  GLuint _vertexArray = 0;
  GLuint _vertexBufferId = 0;
  GLuint _indexBufferId = 0;
  CustomCommand _drawCommand;
  TextureCube* _cubeTexture = nullptr;
};

}  // namespace kite
