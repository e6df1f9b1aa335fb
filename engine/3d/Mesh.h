// One drawable part of a 3D model: a mesh part drawn with a material, a
// texture and a blend function (and a skin for skinned models). Before each
// draw it writes the colour, the skin palette and the scene's lights into
// the uniforms of its material's passes.
#pragma once

#include <functional>
#include <string>

#include "3d/Bundle3DData.h"
#include "foundation/Ref.h"
#include "foundation/Types.h"
#include "foundation/Vec4.h"
#include "nodes/AABB.h"
#include "renderer/MeshCommand.h"

namespace kite {

class GLProgramState;
class Material;
class MeshIndexData;
class MeshSkin;
class Pass;
class Renderer;
class Scene;
class Texture2D;

class Mesh : public Ref {
 public:
  static Mesh* create(const std::string& name, MeshIndexData* indexData, MeshSkin* skin = nullptr);

  void setTexture(const std::string& texPath);
  // Null gives the shared transparent 1×1 texture.
  void setTexture(Texture2D* tex);
  Texture2D* getTexture() const { return _texture; }

  void setVisible(bool visible);
  bool isVisible() const { return _visible; }

  ssize_t getMeshVertexAttribCount() const;
  const MeshVertexAttrib& getMeshVertexAttribute(int idx);
  int getVertexSizeInBytes() const;

  void setMaterial(Material* material);
  Material* getMaterial() const { return _material; }
  void setGLProgramState(GLProgramState* glProgramState);
  GLProgramState* getGLProgramState() const;

  const std::string& getName() const { return _name; }
  void setName(const std::string& name) { _name = name; }

  void setBlendFunc(const BlendFunc& blendFunc);
  const BlendFunc& getBlendFunc() const { return _blend; }

  void setSkin(MeshSkin* skin);
  MeshSkin* getSkin() const { return _skin; }
  void setMeshIndexData(MeshIndexData* indexdata);
  MeshIndexData* getMeshIndexData() const { return _meshIndexData; }

  void calculateAABB();
  const AABB& getAABB() const { return _aabb; }

  void draw(Renderer* renderer, float globalZ, const Mat4& transform, uint32_t flags,
            unsigned int lightMask, const Vec4& color, bool forceDepthWrite);

  void setTransparent(bool transparent) { _isTransparent = transparent; }
  bool isTransparent() const { return _isTransparent; }
  void setForce2DQueue(bool force2D) { _force2DQueue = force2D; }
  void setVisibleChangedCallback(std::function<void()> callback) {
    _visibleChanged = std::move(callback);
  }
  MeshCommand& getMeshCommand() { return _meshCommand; }

 protected:
  Mesh();
  ~Mesh() override;
  void bindMeshCommand();
  void setLightUniforms(Pass* pass, Scene* scene, const Vec4& color, unsigned int lightmask);

  Texture2D* _texture = nullptr;  // retained
  MeshSkin* _skin = nullptr;      // retained
  bool _visible = true;
  bool _isTransparent = false;
  bool _force2DQueue = false;
  std::string _name;
  MeshCommand _meshCommand;
  MeshIndexData* _meshIndexData = nullptr;  // retained
  BlendFunc _blend;
  Material* _material = nullptr;  // retained
  AABB _aabb;
  std::function<void()> _visibleChanged;
};

}  // namespace kite
