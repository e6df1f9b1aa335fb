/*
 * Builds the Lua class tables for the timeline key-frame kinds and defines one registration
 * function for each kind. The Frame table derives from Ref's table. Every other kind derives from
 * Frame's table, except RotationSkewFrame, which derives from SkewFrame's. frameKindTable builds
 * each kind in the same order: constructor, then the kind's own entries through a callback, then
 * create. Each table lives in a function-local static, so asking a kind for its base builds the
 * base table first. Frame's and SkewFrame's accessors are declared outside this file and can serve
 * as bases elsewhere.
 */
#include "editor-support/studio/timeline/Frame.h"
#include "editor-support/studio/timeline/Timeline.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/classes/lua_kite_studio_timeline.h"
#include "scripting/lua-bindings/manual/studio/lua_kite_studio.h"

namespace kite {

namespace kst = kitestudio::timeline;

namespace {

// init marks the frame as entered when passed; the call gives the frame.
void eventFrameInit(kst::EventFrame* frame) { frame->init(); }

// The table of a key frame kind: new, the entries the kind adds, create.
template <class F, class Entries>
LuaClass frameKindTable(const char* name, const LuaClass& base, Entries entries) {
  // The base goes in by address. Every caller passes a function-static table, so the pointer stays
  // valid after this function returns.
  LuaClassBuilder<F> b(KT_LUA_UNIT_STUDIO, name, &base);
  // The template keyword is required because b's type depends on F, which makes constructor a
  // dependent member template.
  b.template constructor<>();
  // The callback receives the builder by reference and adds the kind's own members to it. Any
  // value the callback returns is ignored.
  entries(b);
  // create is added after the kind's entries. build returns the finished LuaClass by value, and
  // the caller stores it in its own static.
  return b.statics("create", &F::create).build();
}

}  // namespace

// Frame's own table lists members only, with no constructor or create entry. The concrete kinds
// get both of those from frameKindTable.
const LuaClass& luaClassStudioFrame() {
  using F = kst::Frame;
  static const LuaClass table = LuaClassBuilder<F>(KT_LUA_UNIT_STUDIO, "Frame", &luaClassRef())
                                    .member("clone", &F::clone)
                                    .member("setTweenType", &F::setTweenType)
                                    .member("setNode", &F::setNode)
                                    .member("setTimeline", &F::setTimeline)
                                    .member("isEnterWhenPassed", &F::isEnterWhenPassed)
                                    .member("getTweenType", &F::getTweenType)
                                    .member("getEasingParams", &F::getEasingParams)
                                    .member("setEasingParams", &F::setEasingParams)
                                    .member("getFrameIndex", &F::getFrameIndex)
                                    .member("apply", &F::apply)
                                    .member("isTween", &F::isTween)
                                    .member("setFrameIndex", &F::setFrameIndex)
                                    .member("setTween", &F::setTween)
                                    .member("getTimeline", &F::getTimeline)
                                    .member("getNode", &F::getNode)
                                    .build();
  return table;
}

const LuaClass& luaClassStudioSkewFrame() {
  using F = kst::SkewFrame;
  // SkewFrame's accessor is kept outside the unnamed namespace because RotationSkewFrame uses its
  // table as the base.
  static const LuaClass table = frameKindTable<F>("SkewFrame", luaClassStudioFrame(), [](LuaClassBuilder<F>& b) {
    b.member("getSkewY", &F::getSkewY)
        .member("setSkewX", &F::setSkewX)
        .member("setSkewY", &F::setSkewY)
        .member("getSkewX", &F::getSkewX);
  });
  return table;
}

namespace {

const LuaClass& blendFuncFrameTable() {
  using F = kst::BlendFuncFrame;
  static const LuaClass table = frameKindTable<F>("BlendFuncFrame", luaClassStudioFrame(), [](LuaClassBuilder<F>& b) {
    b.member("getBlendFunc", &F::getBlendFunc).member("setBlendFunc", &F::setBlendFunc);
  });
  return table;
}

const LuaClass& scaleFrameTable() {
  using F = kst::ScaleFrame;
  static const LuaClass table = frameKindTable<F>("ScaleFrame", luaClassStudioFrame(), [](LuaClassBuilder<F>& b) {
    b.member("setScaleY", &F::setScaleY)
        .member("setScaleX", &F::setScaleX)
        .member("getScaleY", &F::getScaleY)
        .member("getScaleX", &F::getScaleX)
        .member("setScale", &F::setScale);
  });
  return table;
}

const LuaClass& innerActionFrameTable() {
  using F = kst::InnerActionFrame;
  static const LuaClass table = frameKindTable<F>("InnerActionFrame", luaClassStudioFrame(), [](LuaClassBuilder<F>& b) {
    b.member("getEndFrameIndex", &F::getEndFrameIndex)
        .member("getStartFrameIndex", &F::getStartFrameIndex)
        .member("getInnerActionType", &F::getInnerActionType)
        .member("setEndFrameIndex", &F::setEndFrameIndex)
        .member("setEnterWithName", &F::setEnterWithName)
        .member("setSingleFrameIndex", &F::setSingleFrameIndex)
        .member("setStartFrameIndex", &F::setStartFrameIndex)
        .member("getSingleFrameIndex", &F::getSingleFrameIndex)
        .member("setInnerActionType", &F::setInnerActionType)
        .member("setAnimationName", &F::setAnimationName);
  });
  return table;
}

const LuaClass& colorFrameTable() {
  using F = kst::ColorFrame;
  static const LuaClass table = frameKindTable<F>("ColorFrame", luaClassStudioFrame(), [](LuaClassBuilder<F>& b) {
    b.member("getColor", &F::getColor).member("setColor", &F::setColor);
  });
  return table;
}

const LuaClass& rotationSkewFrameTable() {
  using F = kst::RotationSkewFrame;
  // The callback is empty because RotationSkewFrame adds no members of its own. It inherits the
  // skew accessors through the SkewFrame base and still gets a constructor and create.
  static const LuaClass table =
      frameKindTable<F>("RotationSkewFrame", luaClassStudioSkewFrame(), [](LuaClassBuilder<F>&) {});
  return table;
}

const LuaClass& visibleFrameTable() {
  using F = kst::VisibleFrame;
  static const LuaClass table = frameKindTable<F>("VisibleFrame", luaClassStudioFrame(), [](LuaClassBuilder<F>& b) {
    b.member("isVisible", &F::isVisible).member("setVisible", &F::setVisible);
  });
  return table;
}

const LuaClass& positionFrameTable() {
  using F = kst::PositionFrame;
  static const LuaClass table = frameKindTable<F>("PositionFrame", luaClassStudioFrame(), [](LuaClassBuilder<F>& b) {
    b.member("getX", &F::getX)
        .member("getY", &F::getY)
        .member("setPosition", &F::setPosition)
        .member("setX", &F::setX)
        .member("setY", &F::setY)
        .member("getPosition", &F::getPosition);
  });
  return table;
}

const LuaClass& rotationFrameTable() {
  using F = kst::RotationFrame;
  static const LuaClass table = frameKindTable<F>("RotationFrame", luaClassStudioFrame(), [](LuaClassBuilder<F>& b) {
    b.member("setRotation", &F::setRotation).member("getRotation", &F::getRotation);
  });
  return table;
}

const LuaClass& eventFrameTable() {
  using F = kst::EventFrame;
  static const LuaClass table = frameKindTable<F>("EventFrame", luaClassStudioFrame(), [](LuaClassBuilder<F>& b) {
    // init is bound through the free function eventFrameInit, not &F::init. luaWithSelf passes the
    // Lua self object in as that function's frame argument.
    b.member("setEvent", &F::setEvent)
        .member("init", luaWithSelf(&eventFrameInit))
        .member("getEvent", &F::getEvent);
  });
  return table;
}

const LuaClass& zOrderFrameTable() {
  using F = kst::ZOrderFrame;
  static const LuaClass table = frameKindTable<F>("ZOrderFrame", luaClassStudioFrame(), [](LuaClassBuilder<F>& b) {
    b.member("getZOrder", &F::getZOrder).member("setZOrder", &F::setZOrder);
  });
  return table;
}

const LuaClass& alphaFrameTable() {
  using F = kst::AlphaFrame;
  static const LuaClass table = frameKindTable<F>("AlphaFrame", luaClassStudioFrame(), [](LuaClassBuilder<F>& b) {
    b.member("getAlpha", &F::getAlpha).member("setAlpha", &F::setAlpha);
  });
  return table;
}

const LuaClass& anchorPointFrameTable() {
  using F = kst::AnchorPointFrame;
  static const LuaClass table = frameKindTable<F>("AnchorPointFrame", luaClassStudioFrame(), [](LuaClassBuilder<F>& b) {
    b.member("setAnchorPoint", &F::setAnchorPoint).member("getAnchorPoint", &F::getAnchorPoint);
  });
  return table;
}

const LuaClass& textureFrameTable() {
  using F = kst::TextureFrame;
  static const LuaClass table = frameKindTable<F>("TextureFrame", luaClassStudioFrame(), [](LuaClassBuilder<F>& b) {
    b.member("getTextureName", &F::getTextureName).member("setTextureName", &F::setTextureName);
  });
  return table;
}

}  // namespace

}  // namespace kite

// Each expansion defines one global registration function; for example, (Frame,
// luaClassStudioFrame) yields lua_register_kite_studio_Frame, which returns
// kite::luaRegisterClass(L, kite::luaClassStudioFrame()). The accessors in the unnamed namespace
// can be reached as kite:: names because an unnamed namespace's members are visible in the
// enclosing namespace.
#define KT_STUDIO_FRAME_REGISTRATION(Name, table) \
  int lua_register_kite_studio_##Name(lua_State* L) { return kite::luaRegisterClass(L, kite::table()); }

// There is one expansion for each of the fifteen frame registrations declared in the timeline
// header. The #undef below keeps the macro inside this file.
KT_STUDIO_FRAME_REGISTRATION(Frame, luaClassStudioFrame)
KT_STUDIO_FRAME_REGISTRATION(BlendFuncFrame, blendFuncFrameTable)
KT_STUDIO_FRAME_REGISTRATION(ScaleFrame, scaleFrameTable)
KT_STUDIO_FRAME_REGISTRATION(InnerActionFrame, innerActionFrameTable)
KT_STUDIO_FRAME_REGISTRATION(ColorFrame, colorFrameTable)
KT_STUDIO_FRAME_REGISTRATION(SkewFrame, luaClassStudioSkewFrame)
KT_STUDIO_FRAME_REGISTRATION(RotationSkewFrame, rotationSkewFrameTable)
KT_STUDIO_FRAME_REGISTRATION(VisibleFrame, visibleFrameTable)
KT_STUDIO_FRAME_REGISTRATION(PositionFrame, positionFrameTable)
KT_STUDIO_FRAME_REGISTRATION(RotationFrame, rotationFrameTable)
KT_STUDIO_FRAME_REGISTRATION(EventFrame, eventFrameTable)
KT_STUDIO_FRAME_REGISTRATION(ZOrderFrame, zOrderFrameTable)
KT_STUDIO_FRAME_REGISTRATION(AlphaFrame, alphaFrameTable)
KT_STUDIO_FRAME_REGISTRATION(AnchorPointFrame, anchorPointFrameTable)
KT_STUDIO_FRAME_REGISTRATION(TextureFrame, textureFrameTable)

#undef KT_STUDIO_FRAME_REGISTRATION
