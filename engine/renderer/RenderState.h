// Blend, cull and depth state of a draw, with one process-wide block that
// mirrors what GL has set so that binding issues calls only for changes.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Ref.h"
#include "foundation/Types.h"

namespace kite {

class Pass;
class Texture2D;

class RenderState : public Ref {
 public:
  enum Blend : uint32_t {
    BLEND_ZERO = 0,
    BLEND_ONE = 1,
    BLEND_SRC_COLOR = 768,
    BLEND_ONE_MINUS_SRC_COLOR = 769,
    BLEND_SRC_ALPHA = 770,
    BLEND_ONE_MINUS_SRC_ALPHA = 771,
    BLEND_DST_ALPHA = 772,
    BLEND_ONE_MINUS_DST_ALPHA = 773,
    BLEND_DST_COLOR = 774,
    BLEND_ONE_MINUS_DST_COLOR = 775,
    BLEND_SRC_ALPHA_SATURATE = 776,
    BLEND_CONSTANT_ALPHA = 32771,
    BLEND_ONE_MINUS_CONSTANT_ALPHA = 32772,
  };
  enum DepthFunction : uint32_t {
    DEPTH_NEVER = 512,
    DEPTH_LESS = 513,
    DEPTH_EQUAL = 514,
    DEPTH_LEQUAL = 515,
    DEPTH_GREATER = 516,
    DEPTH_NOTEQUAL = 517,
    DEPTH_GEQUAL = 518,
    DEPTH_ALWAYS = 519,
  };
  enum CullFaceSide : uint32_t {
    CULL_FACE_SIDE_BACK = 1029,
    CULL_FACE_SIDE_FRONT = 1028,
    CULL_FACE_SIDE_FRONT_AND_BACK = 1032,
  };
  enum FrontFace : uint32_t {
    FRONT_FACE_CW = 2304,
    FRONT_FACE_CCW = 2305,
  };

  // Besides bind, the renderer writes fields of _defaultState directly right after its own
  // glEnable, glDisable and glDepthMask calls, so the mirror keeps matching GL even for changes
  // made outside any block.
  class StateBlock : public Ref {
   public:
    // Each flag is a distinct power of two, so flags combine by OR in _bits and in the override
    // mask; RS_ALL_ONES has all 31 low bits set and so includes every flag listed.
    enum : long {
      RS_BLEND = 1,
      RS_BLEND_FUNC = 2,
      RS_CULL_FACE = 4,
      RS_DEPTH_TEST = 8,
      RS_DEPTH_WRITE = 16,
      RS_DEPTH_FUNC = 32,
      RS_CULL_FACE_SIDE = 64,
      RS_FRONT_FACE = 2048,
      RS_ALL_ONES = 0x7FFFFFFF,
    };

    static StateBlock* create();
    // Mirrors the GL state; null outside initialize()/finalize().
    static StateBlock* _defaultState;

    StateBlock();
    ~StateBlock() override;

    void bind();
    void bindNoRestore();
    static void restore(long overrideBits);

    void setBlend(bool enabled);
    void setBlendSrc(Blend blend);
    void setBlendDst(Blend blend);
    void setBlendFunc(const BlendFunc& blendFunc);
    void setCullFace(bool enabled);
    void setCullFaceSide(CullFaceSide side);
    void setFrontFace(FrontFace winding);
    void setDepthTest(bool enabled);
    void setDepthWrite(bool enabled);
    void setDepthFunction(DepthFunction func);
    void setState(const std::string& name, const std::string& value);

    bool isDirty() const { return true; }
    uint32_t getHash() const { return 0x12345678; }

    // These fields are public because the renderer sets the default block's copies itself: depth
    // test, depth write and blend per render-queue group, and cull and depth when a queue's saved
    // state is restored.
    bool _cullFaceEnabled = false;
    bool _depthTestEnabled = true;
    // Renderer::clear turns the depth mask on only for the clear and off again, recording false
    // here to match.
    bool _depthWriteEnabled = false;
    // Renderer::setDepthTest(true) also calls glDepthFunc with LEQUAL and records DEPTH_LEQUAL
    // here, so the mirror keeps LESS only until that call.
    DepthFunction _depthFunction = DEPTH_LESS;
    bool _blendEnabled = true;
    Blend _blendSrc = BLEND_ONE;
    Blend _blendDst = BLEND_ZERO;
    CullFaceSide _cullFaceSide = CULL_FACE_SIDE_BACK;
    FrontFace _frontFace = FRONT_FACE_CCW;
    bool _stencilTestEnabled = false;
    uint32_t _stencilWrite = 0xFFFFFFFFu;
    uint32_t _stencilFunction = 519;
    int32_t _stencilFunctionRef = 0;
    uint32_t _stencilFunctionMask = 0xFFFFFFFFu;
    uint32_t _stencilOpSfail = 7680;
    uint32_t _stencilOpDpfail = 7680;
    uint32_t _stencilOpDppass = 7680;
    long _bits = 0;

   private:
    void updateBlendFuncBit();
    void setBit(long bit, bool on);
  };

  // Every renderer write to _defaultState is guarded by a null check, so drawing before initialize
  // or after finalize still makes its GL calls, just without updating the mirror.
  static void initialize();
  static void finalize();

  RenderState();
  ~RenderState() override;

  const std::string& getName() const { return _name; }
  StateBlock* getStateBlock() const { return _state; }
  Texture2D* getTexture() const { return _texture; }
  void setTexture(Texture2D* texture);
  void setParent(RenderState* parent) { _parent = parent; }
  RenderState* getParent() const { return _parent; }

  void bind(Pass* pass);
  RenderState* getTopmost(RenderState* below);
  void cloneInto(RenderState* renderState) const;

 protected:
  uint32_t _hash = 0;
  bool _hashDirty = true;
  StateBlock* _state = nullptr;
  WeakRef<RenderState> _parent;  // not retained
  std::string _name;
  Texture2D* _texture = nullptr;
};

// The factor a text names ("SRC_ALPHA", any case); ONE for anything else.
RenderState::Blend parseBlend(const std::string& value);

}  // namespace kite
