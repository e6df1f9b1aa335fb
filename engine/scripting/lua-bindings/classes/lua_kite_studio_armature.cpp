/*
 * Registers the studio armature classes with Lua: the data records for bones, displays, movements,
 * frames, textures and contours, the data manager, and the runtime skin, armature, animation,
 * tween, batch node, display manager and bone. Each register function builds its class table once,
 * in a function-local static, through the LuaClassBuilder chain and hands it to luaRegisterClass.
 * The exported lua_register_kite_studio_* functions at the end only forward to them. Most entries
 * bind engine members directly. A few are lambdas that check a list index or that init has run
 * before calling the engine, and on failure log and return nil or raise a Lua error.
 */
#include "scripting/lua-bindings/classes/lua_kite_studio_armature.h"

#include "editor-support/studio/Armature.h"
#include "editor-support/studio/ArmatureAnimation.h"
#include "editor-support/studio/ArmatureDataManager.h"
#include "editor-support/studio/ArmatureDatas.h"
#include "editor-support/studio/BatchNode.h"
#include "editor-support/studio/Bone.h"
#include "editor-support/studio/ColliderDetector.h"
#include "editor-support/studio/DecorativeDisplay.h"
#include "editor-support/studio/DisplayManager.h"
#include "editor-support/studio/Skin.h"
#include "editor-support/studio/Tween.h"
#include "foundation/Log.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"
#include "scripting/lua-bindings/manual/studio/lua_kite_studio.h"

extern "C" {
#include "lauxlib.h"
}

namespace kite {
namespace {

namespace ks = kitestudio;

// Every class table in this file is built under this one unit, so all of them belong to the same
// studio binding group.
constexpr const LuaUnit& kArmatureUnit = KT_LUA_UNIT_STUDIO;

// True when index is within count; else logged.
bool armatureIndexWithin(const char* call, int index, size_t count, const char* what) {
  // The sign test runs before the cast, so a negative index such as -1 is refused here instead of
  // turning into a huge size_t that would pass the upper bound.
  if (index >= 0 && static_cast<size_t>(index) < count) return true;
  // The count is narrowed to int only for the message. With call "kts.BoneData:getDisplayData",
  // index 3 and 3 displays, this logs "index 3 outside the 3 displays" and the caller gets false.
  kite::log("%s: index %d outside the %d %s", call, index, static_cast<int>(count), what);
  return false;
}

// Raises the Lua error of an object that init has not completed.
void refuseArmatureBare(lua_State* L, const char* call, const char* what) {
  // luaL_error does not return to its caller; it unwinds into Lua's error handling. So the guard
  // functions below need no return after calling this, and the engine call after a failed guard is
  // never reached.
  luaL_error(L, "%s: the %s has not been through init", call, what);
}

// What a tween and a display manager keep of their bone (protected in the
// engine), named through subclasses.
struct LuaTweenAccess : ks::Tween {
  // A derived class may take the address of a protected member it inherits. Writing
  // &LuaTweenAccess::_bone gives a pointer of type Bone* Tween::*, which then reads the field on
  // any plain Tween without a cast of the object.
  static constexpr ks::Bone* ks::Tween::*bone = &LuaTweenAccess::_bone;
};
struct LuaDisplayManagerAccess : ks::DisplayManager {
  // The same member-pointer route as the tween, for the bone field a display manager keeps.
  static constexpr ks::Bone* ks::DisplayManager::*bone = &LuaDisplayManagerAccess::_bone;
};

// A bone's tween data, tween, display manager, world info and bone data come
// from its init together.
void requireInitBone(lua_State* L, const ks::Bone* bone, const char* call) {
  // Only the tween data is tested, taken as the sign that init has run for all the parts listed
  // above. A bone without it raises a Lua error naming the call, and the wrapped engine call never
  // runs.
  if (!bone->getTweenData()) refuseArmatureBare(L, call, "bone");
}

// ---- armature data records -----------------------------------------------

template <class C>
using ArmatureTable = LuaClassBuilder<C>;

// Contour data: a default constructor, init, addVertex and the static create.
int registerContourData(lua_State* L) {
  using C = ks::ContourData;
  // The static table is built on the first call only. Later calls register the same table again
  // with the given Lua state.
  static const LuaClass table = ArmatureTable<C>(kArmatureUnit, "ContourData", LuaNamedBase{"kt.Ref"})
                                    .constructor<>()
                                    .member("init", &C::init)
                                    .member("addVertex", &C::addVertex)
                                    .statics("create", &C::create)
                                    .build();
  // Returns whatever luaRegisterClass returns, unchanged; this holds for every register function
  // in the file.
  return luaRegisterClass(L, table);
}

int registerDisplayData(lua_State* L) {
  using C = ks::DisplayData;
  // The notNull(0) after copy marks the first argument of that entry, the record to copy from, as
  // one that may not be nil, in the same way appending is marked in the list records below.
  static const LuaClass table = ArmatureTable<C>(kArmatureUnit, "DisplayData", LuaNamedBase{"kt.Ref"})
                                    .constructor<>()
                                    .member("copy", &C::copy)
                                    .notNull(0)
                                    .statics("changeDisplayToTexture", &C::changeDisplayToTexture)
                                    .statics("create", &C::create)
                                    .build();
  return luaRegisterClass(L, table);
}

// A display kind with only its constructors.
template <class C>
int registerDisplayKind(lua_State* L, const char* name) {
  // Being a template, this function has one static table per record type C. The name passed on the
  // first call for a C is the one kept. Here ArmatureDisplayData and ParticleDisplayData each get
  // their own table, both based on kts.DisplayData.
  static const LuaClass table = ArmatureTable<C>(kArmatureUnit, name, LuaNamedBase{"kts.DisplayData"})
                                    .template constructor<>()
                                    .statics("create", &C::create)
                                    .build();
  return luaRegisterClass(L, table);
}

int registerMovementData(lua_State* L) {
  using C = ks::MovementData;
  // The notNull(0) applies to addMovementBoneData, so appending a nil bone movement is refused by
  // the binding.
  static const LuaClass table = ArmatureTable<C>(kArmatureUnit, "MovementData", LuaNamedBase{"kt.Ref"})
                                    .constructor<>()
                                    .member("getMovementBoneData", &C::getMovementBoneData)
                                    .member("addMovementBoneData", &C::addMovementBoneData)
                                    .notNull(0)
                                    .statics("create", &C::create)
                                    .build();
  return luaRegisterClass(L, table);
}

int registerBaseData(lua_State* L) {
  using C = ks::BaseData;
  // Base data is the Lua base of BoneData and FrameData, so getColor and setColor reach them
  // through kts.BaseData.
  static const LuaClass table = ArmatureTable<C>(kArmatureUnit, "BaseData", LuaNamedBase{"kt.Ref"})
                                    .constructor<>()
                                    .member("getColor", &C::getColor)
                                    .member("setColor", &C::setColor)
                                    .statics("create", &C::create)
                                    .build();
  return luaRegisterClass(L, table);
}

// A record with its own copy entry between its constructors.
template <class C>
int registerCopyRecord(lua_State* L, const char* name, const char* base) {
  // As with display kinds, one table per C. FrameData uses this with base kts.BaseData and
  // SpriteDisplayData with base kts.DisplayData.
  static const LuaClass table = ArmatureTable<C>(kArmatureUnit, name, LuaNamedBase{base})
                                    .template constructor<>()
                                    .member("copy", &C::copy)
                                    .notNull(0)
                                    .statics("create", &C::create)
                                    .build();
  return luaRegisterClass(L, table);
}

// A record holding a list: its entry by index (outside the list: nil,
// logged), init, appending (not nil) and the constructors.
template <class T>
int registerListRecord(lua_State* L) {
  using C = typename T::Record;
  // The table is built by a lambda that is called at once, because the order of entries depends on
  // T::initFirst and cannot be written as a single builder chain.
  static const LuaClass table = [] {
    // Name and base come from the traits struct T, so each list record type gets its own static
    // table.
    ArmatureTable<C> b(kArmatureUnit, T::name, LuaNamedBase{T::base});
    // The template keyword is needed because b depends on the template parameter.
    b.template constructor<>();
    // MovementBoneData sets initFirst, so its init comes before the getter; BoneData and
    // TextureData register init after it.
    if (T::initFirst) b.member("init", &C::init);
    // The getter gets the record and the Lua index. It returns a pointer to the item, or nullptr
    // when the index is outside the list.
    b.member(T::getName, luaWithSelf(+[](lua_State*, C* d, int i) -> typename T::Item* {
      // The bound is the size of the list member named by T::list, and the engine getter named by
      // T::get runs only inside it. For a BoneData with 2 displays, index 1 returns the second
      // display. Index 2 or -1 is logged and returns nullptr.
      return armatureIndexWithin(T::getCall, i, (d->*T::list).size(), T::what) ? (d->*T::get)(i) : nullptr;
    }));
    if (!T::initFirst) b.member("init", &C::init);
    // Appending is bound straight to the engine method. notNull(0) keeps a nil item from reaching
    // it, then create is added as a static.
    b.member(T::addName, T::add).notNull(0).statics("create", &C::create);
    return b.build();
  }();
  return luaRegisterClass(L, table);
}

// Traits for BoneData: its display list, read by getDisplayData and filled by addDisplayData. The
// Lua base is kts.BaseData.
struct BoneDataList {
  using Record = ks::BoneData;
  using Item = ks::DisplayData;
  // Lua class name, used both for the table and as part of getCall.
  static constexpr const char* name = "BoneData";
  static constexpr const char* base = "kts.BaseData";
  static constexpr bool initFirst = false;
  static constexpr const char* getName = "getDisplayData";
  static constexpr const char* getCall = "kts.BoneData:getDisplayData";
  static constexpr const char* what = "displays";
  static constexpr const char* addName = "addDisplayData";
  // Member pointer to the list whose size bounds the getter; it must be the same list that get
  // reads from.
  static constexpr auto list = &Record::displayDataList;
  static constexpr auto get = &Record::getDisplayData;
  static constexpr auto add = &Record::addDisplayData;
};
// Traits for MovementBoneData: its frame list, read by getFrameData and filled by addFrameData.
// The Lua base is kt.Ref, and init is registered before the getter.
struct MovementBoneDataList {
  using Record = ks::MovementBoneData;
  using Item = ks::FrameData;
  static constexpr const char* name = "MovementBoneData";
  static constexpr const char* base = "kt.Ref";
  // True only here, so init is placed before getFrameData in this table.
  static constexpr bool initFirst = true;
  static constexpr const char* getName = "getFrameData";
  static constexpr const char* getCall = "kts.MovementBoneData:getFrameData";
  // Word used in the log line. Index 5 on a 5-frame record logs "index 5 outside the 5 key
  // frames".
  static constexpr const char* what = "key frames";
  static constexpr const char* addName = "addFrameData";
  static constexpr auto list = &Record::frameList;
  static constexpr auto get = &Record::getFrameData;
  static constexpr auto add = &Record::addFrameData;
};
// Traits for TextureData: its contour list, read by getContourData and filled by addContourData.
// The Lua base is kt.Ref.
struct TextureDataList {
  using Record = ks::TextureData;
  using Item = ks::ContourData;
  static constexpr const char* name = "TextureData";
  static constexpr const char* base = "kt.Ref";
  static constexpr bool initFirst = false;
  static constexpr const char* getName = "getContourData";
  static constexpr const char* getCall = "kts.TextureData:getContourData";
  static constexpr const char* what = "contours";
  static constexpr const char* addName = "addContourData";
  // Bounds getContourData by the size of contourDataList.
  static constexpr auto list = &Record::contourDataList;
  static constexpr auto get = &Record::getContourData;
  static constexpr auto add = &Record::addContourData;
};

int registerArmatureData(lua_State* L) {
  using C = ks::ArmatureData;
  // The notNull(0) follows addBoneData, so a nil bone data record is refused. init, getBoneData
  // and create are bound directly.
  static const LuaClass table = ArmatureTable<C>(kArmatureUnit, "ArmatureData", LuaNamedBase{"kt.Ref"})
                                    .constructor<>()
                                    .member("addBoneData", &C::addBoneData)
                                    .notNull(0)
                                    .member("init", &C::init)
                                    .member("getBoneData", &C::getBoneData)
                                    .statics("create", &C::create)
                                    .build();
  return luaRegisterClass(L, table);
}

int registerAnimationData(lua_State* L) {
  using C = ks::AnimationData;
  // Animation data: direct getters, a guarded addMovement and create.
  static const LuaClass table =
      ArmatureTable<C>(kArmatureUnit, "AnimationData", LuaNamedBase{"kt.Ref"})
          .constructor<>()
          .member("getMovement", &C::getMovement)
          .member("getMovementCount", &C::getMovementCount)
          // The movement already stored under its name stays as it is.
          .member("addMovement", luaWithSelf(+[](lua_State*, C* d, ks::MovementData* m) {
                    // getMovement is looked up by the movement's own name. When it already returns
                    // this same object, adding it again is skipped. A different movement under
                    // that name, or a name not yet stored, goes on to the engine's addMovement.
                    if (d->getMovement(m->name) != m) d->addMovement(m);
                  }))
          .notNull(0)
          .statics("create", &C::create)
          .build();
  return luaRegisterClass(L, table);
}

// ---- data manager, skin, animation, armature -------------------------------

int registerArmatureDataManager(lua_State* L) {
  using C = ks::ArmatureDataManager;
  using B = ArmatureTable<C>;
  // The default for the optional last argument of the four luaDefaults entries below, so that an
  // omitted argument from Lua becomes this empty string.
  const std::string none;
  // No constructor or create is registered; Lua reaches the manager through the static getInstance
  // and releases it with destroyInstance.
  static const LuaClass table =
      B(kArmatureUnit, "ArmatureDataManager", LuaNamedBase{"kt.Ref"})
          .member("getAnimationDatas", &C::getAnimationDatas)
          .member("removeAnimationData", &C::removeAnimationData)
          .member("addArmatureData", luaDefaults(&C::addArmatureData, none))
          .memberOverloads("addArmatureFileInfo",
                           B::of<void(const std::string&, const std::string&, const std::string&)>(
                               &C::addArmatureFileInfo),
                           B::of<void(const std::string&)>(&C::addArmatureFileInfo))
          .member("removeArmatureFileInfo", &C::removeArmatureFileInfo)
          .member("getTextureDatas", &C::getTextureDatas)
          .member("getTextureData", &C::getTextureData)
          .member("getArmatureData", &C::getArmatureData)
          .member("getAnimationData", &C::getAnimationData)
          .member("addAnimationData", luaDefaults(&C::addAnimationData, none))
          .member("init", &C::init)
          .member("removeArmatureData", &C::removeArmatureData)
          .member("getArmatureDatas", &C::getArmatureDatas)
          .member("removeTextureData", &C::removeTextureData)
          .member("addTextureData", luaDefaults(&C::addTextureData, none))
          .member("isAutoLoadSpriteFile", &C::isAutoLoadSpriteFile)
          .member("addSpriteFrameFromFile", luaDefaults(&C::addSpriteFrameFromFile, none))
          .statics("destroyInstance", &C::destroyInstance)
          .statics("getInstance", &C::getInstance)
          .build();
  return luaRegisterClass(L, table);
}

// Skin is based on kt.Sprite. setBone is marked not-nil by the notNull(0) after it.
int registerSkin(lua_State* L) {
  using C = ks::Skin;
  using B = ArmatureTable<C>;
  // B::of picks the create overload by its signature, so Lua gets both the one-string and the
  // no-argument form under the single name create.
  static const LuaClass table =
      B(kArmatureUnit, "Skin", LuaNamedBase{"kt.Sprite"})
          .constructor<>()
          .member("getBone", &C::getBone)
          .member("getNodeToWorldTransformAR", &C::getNodeToWorldTransformAR)
          .member("getDisplayName", &C::getDisplayName)
          .member("updateArmatureTransform", &C::updateArmatureTransform)
          .member("setBone", &C::setBone)
          .notNull(0)
          .staticOverloads("create", B::of<C*(const std::string&)>(&C::create), B::of<C*()>(&C::create))
          .statics("createWithSpriteFrameName", &C::createWithSpriteFrameName)
          .build();
  return luaRegisterClass(L, table);
}

// Armature animation: play and the playWith entries carry Lua-side defaults, everything else is
// bound directly.
int registerArmatureAnimation(lua_State* L) {
  using C = ks::ArmatureAnimation;
  // The static_cast selects the play overload taking a name and two ints. luaDefaults fills both
  // ints with -1 when omitted. playWithIndexes and playWithNames default their last two arguments
  // to -1 and true, and playWithIndex defaults both of its last two to -1.
  static const LuaClass table = ArmatureTable<C>(kArmatureUnit, "ArmatureAnimation", LuaNamedBase{"kts.ProcessBase"})
                                    .constructor<>()
                                    .member("getSpeedScale", &C::getSpeedScale)
                                    .member("play", luaDefaults(static_cast<void (C::*)(const std::string&, int, int)>(&C::play), -1, -1))
                                    .member("gotoAndPause", &C::gotoAndPause)
                                    .member("playWithIndexes", luaDefaults(&C::playWithIndexes, -1, true))
                                    .member("setAnimationData", &C::setAnimationData)
                                    .member("setSpeedScale", &C::setSpeedScale)
                                    .member("getAnimationData", &C::getAnimationData)
                                    .member("gotoAndPlay", &C::gotoAndPlay)
                                    .member("init", &C::init)
                                    .member("playWithNames", luaDefaults(&C::playWithNames, -1, true))
                                    .member("getMovementCount", &C::getMovementCount)
                                    .member("playWithIndex", luaDefaults(&C::playWithIndex, -1, -1))
                                    .member("getCurrentMovementID", &C::getCurrentMovementID)
                                    .statics("create", &C::create)
                                    .build();
  return luaRegisterClass(L, table);
}

// Armature: changeBoneParent, removeBone and the guarded addBone are each followed by notNull(0),
// so none of them accepts a nil first argument.
int registerArmature(lua_State* L) {
  using C = ks::Armature;
  using B = ArmatureTable<C>;
  // init and create are registered as overload sets chosen by signature. create has three forms:
  // no arguments, a name, and a name with a parent bone.
  static const LuaClass table =
      B(kArmatureUnit, "Armature", LuaNamedBase{"kt.Node"})
          .constructor<>()
          .member("getBone", &C::getBone)
          .member("changeBoneParent", &C::changeBoneParent)
          .notNull(0)
          .member("setAnimation", &C::setAnimation)
          .member("getBoneAtPoint", &C::getBoneAtPoint)
          .member("getArmatureTransformDirty", &C::getArmatureTransformDirty)
          .member("setVersion", &C::setVersion)
          .member("updateOffsetPoint", &C::updateOffsetPoint)
          .member("getParentBone", &C::getParentBone)
          .member("removeBone", &C::removeBone)
          .notNull(0)
          .member("getBatchNode", &C::getBatchNode)
          .memberOverloads("init", B::of<bool(const std::string&, ks::Bone*)>(&C::init),
                           B::of<bool(const std::string&)>(&C::init))
          .member("setParentBone", &C::setParentBone)
          .member("setBatchNode", &C::setBatchNode)
          .member("getBlendFunc", &C::getBlendFunc)
          .member("setArmatureData", &C::setArmatureData)
          // A bone the armature updates needs what its init makes.
          .member("addBone", luaWithSelf(+[](lua_State* L, C* a, ks::Bone* bone, const std::string& parent) {
                    // Runs before the engine call. A bone made with the constructor but never
                    // through init would be added without its tween data, so it is refused with a
                    // Lua error here.
                    requireInitBone(L, bone, "kts.Armature:addBone");
                    // The parent name is passed through as given.
                    a->addBone(bone, parent);
                  }))
          .notNull(0)
          .member("getArmatureData", &C::getArmatureData)
          .member("getVersion", &C::getVersion)
          .member("getAnimation", &C::getAnimation)
          .member("getOffsetPoints", &C::getOffsetPoints)
          .member("setBlendFunc", &C::setBlendFunc)
          .member("getBoneDic", &C::getBoneDic)
          .staticOverloads("create", B::of<C*()>(&C::create), B::of<C*(const std::string&)>(&C::create),
                           B::of<C*(const std::string&, ks::Bone*)>(&C::create))
          .build();
  return luaRegisterClass(L, table);
}

// ---- tween, batch node, display manager, bone -------------------------------

// A tween's steps need the bone its init binds.
void requireTweenBone(lua_State* L, ks::Tween* t, const char* call) {
  // Reads the protected bone field through the member pointer. A tween whose bone is null raises a
  // Lua error naming the call, and the step is not taken.
  if (!(t->*LuaTweenAccess::bone)) refuseArmatureBare(L, call, "tween");
}

// Tween: the three stepping calls go through the bone check. init is marked not-nil, and so is
// create by the notNull(0) that follows it.
int registerTween(lua_State* L) {
  using C = ks::Tween;
  using B = ArmatureTable<C>;
  static const LuaClass table =
      B(kArmatureUnit, "Tween", LuaNamedBase{"kts.ProcessBase"})
          .constructor<>()
          .member("getAnimation", &C::getAnimation)
          .member("gotoAndPause", luaWithSelf(+[](lua_State* L, C* t, int frame) {
                    // Checked before the frame is applied, because the step works on the bound
                    // bone.
                    requireTweenBone(L, t, "kts.Tween:gotoAndPause");
                    t->gotoAndPause(frame);
                  }))
          .member("play", luaWithSelf(+[](lua_State* L, C* t, ks::MovementBoneData* data, int to, int tween,
                                              int loop, int easing) {
                    // All five arguments pass through unchanged once the bone check passes.
                    requireTweenBone(L, t, "kts.Tween:play");
                    t->play(data, to, tween, loop, easing);
                  }))
          .member("gotoAndPlay", luaWithSelf(+[](lua_State* L, C* t, int frame) {
                    // Same guard as gotoAndPause, with the call name used in the error.
                    requireTweenBone(L, t, "kts.Tween:gotoAndPlay");
                    t->gotoAndPlay(frame);
                  }))
          .member("init", &C::init)
          .notNull(0)
          .member("setAnimation", &C::setAnimation)
          .statics("create", &C::create)
          .notNull(0)
          .build();
  return luaRegisterClass(L, table);
}

// Batch node has no constructor entry; Lua makes one only through the static create.
int registerBatchNode(lua_State* L) {
  using C = ks::BatchNode;
  static const LuaClass table =
      ArmatureTable<C>(kArmatureUnit, "BatchNode", LuaNamedBase{"kt.Node"}).statics("create", &C::create).build();
  return luaRegisterClass(L, table);
}

// removeDisplay with an index outside the list: refused, logged.
template <class C>
void removeDisplayWithin(C* owner, const char* call, int index, size_t count) {
  // The count is passed in by the caller, so the same guard serves both DisplayManager and Bone.
  // Only an index inside the list reaches removeDisplay; any other index is logged and the call
  // does nothing.
  if (armatureIndexWithin(call, index, count, "displays")) owner->removeDisplay(index);
}

// Used only by the two addDisplay forms of DisplayManager, so the call name in the error is fixed
// here.
void requireManagerBone(lua_State* L, ks::DisplayManager* m) {
  // A manager whose bone field is null has not been through init, and the Lua error stops
  // addDisplay before the engine sees it.
  if (!(m->*LuaDisplayManagerAccess::bone)) refuseArmatureBare(L, "kts.DisplayManager:addDisplay", "display manager");
}

// Display manager: removeDisplay is bounded by the decorative display list, and both addDisplay
// forms need the bone set by init.
int registerDisplayManager(lua_State* L) {
  using C = ks::DisplayManager;
  using B = ArmatureTable<C>;
  static const LuaClass table =
      B(kArmatureUnit, "DisplayManager", LuaNamedBase{"kt.Ref"})
          .constructor<>()
          .member("getDisplayRenderNode", &C::getDisplayRenderNode)
          .member("getAnchorPointInPoints", &C::getAnchorPointInPoints)
          .member("getDisplayRenderNodeType", &C::getDisplayRenderNodeType)
          .member("removeDisplay", luaWithSelf(+[](lua_State*, C* m, int index) {
                    // With 3 decorative displays, index 2 is removed, while index 3 or -1 is
                    // logged as outside the 3 displays and nothing is removed.
                    removeDisplayWithin(m, "kts.DisplayManager:removeDisplay", index,
                                         m->getDecorativeDisplayList().size());
                  }))
          .member("setForceChangeDisplay", &C::setForceChangeDisplay)
          .member("init", &C::init)
          .notNull(0)
          .member("getContentSize", &C::getContentSize)
          .member("getBoundingBox", &C::getBoundingBox)
          // The displays are made for the bone that init binds.
          .memberOverloads("addDisplay", luaWithSelf(+[](lua_State* L, C* m, Node* display, int index) {
                             // Same guard for both overloads, before the display node is added at
                             // the index.
                             requireManagerBone(L, m);
                             m->addDisplay(display, index);
                           }),
                           luaWithSelf(+[](lua_State* L, C* m, ks::DisplayData* display, int index) {
                             // The data-record form of addDisplay goes through the same check as
                             // the node form.
                             requireManagerBone(L, m);
                             m->addDisplay(display, index);
                           }))
          .memberOverloads("containPoint", B::of<bool(float, float)>(&C::containPoint),
                           B::of<bool(const Vec2&)>(&C::containPoint))
          .member("changeDisplayWithIndex", &C::changeDisplayWithIndex)
          .member("changeDisplayWithName", &C::changeDisplayWithName)
          .member("isForceChangeDisplay", &C::isForceChangeDisplay)
          .member("getCurrentDisplayIndex", &C::getCurrentDisplayIndex)
          .member("getAnchorPoint", &C::getAnchorPoint)
          .member("getDecorativeDisplayList", &C::getDecorativeDisplayList)
          .member("isVisible", &C::isVisible)
          .member("setVisible", &C::setVisible)
          .statics("create", &C::create)
          .notNull(0)
          .build();
  return luaRegisterClass(L, table);
}

// Bone: updateZOrder and both addDisplay forms need init, and removeDisplay is bounded by the
// manager's list. addChildBone and setBoneData are marked not-nil.
int registerBone(lua_State* L) {
  using C = ks::Bone;
  using B = ArmatureTable<C>;
  static const LuaClass table =
      B(kArmatureUnit, "Bone", LuaNamedBase{"kt.Node"})
          .constructor<>()
          .member("isTransformDirty", &C::isTransformDirty)
          .member("setBlendFunc", &C::setBlendFunc)
          .member("isIgnoreMovementBoneData", &C::isIgnoreMovementBoneData)
          .member("updateZOrder", luaWithSelf(+[](lua_State* L, C* b) {
                    // updateZOrder needs the parts init makes, so an uninitialised bone raises a
                    // Lua error instead.
                    requireInitBone(L, b, "kts.Bone:updateZOrder");
                    b->updateZOrder();
                  }))
          .member("getDisplayRenderNode", &C::getDisplayRenderNode)
          .member("isBlendDirty", &C::isBlendDirty)
          .member("addChildBone", &C::addChildBone)
          .notNull(0)
          .member("getWorldInfo", &C::getWorldInfo)
          .member("getTween", &C::getTween)
          .member("getParentBone", &C::getParentBone)
          .member("updateColor", &C::updateColor)
          .member("setTransformDirty", &C::setTransformDirty)
          .member("getDisplayRenderNodeType", &C::getDisplayRenderNodeType)
          .member("removeDisplay", luaWithSelf(+[](lua_State*, C* b, int index) {
                    // The bone may have no display manager. That case is handled below rather than
                    // read through a null pointer.
                    const ks::DisplayManager* m = b->getDisplayManager();
                    // Without a manager the count is 0, so every index is refused and logged. With
                    // a manager holding 2 displays, only 0 and 1 reach Bone::removeDisplay.
                    removeDisplayWithin(b, "kts.Bone:removeDisplay", index,
                                         m ? m->getDecorativeDisplayList().size() : 0);
                  }))
          .member("setBoneData", &C::setBoneData)
          .notNull(0)
          .member("init", B::of<bool(const std::string&)>(&C::init))
          .member("setParentBone", &C::setParentBone)
          .memberOverloads("addDisplay", luaWithSelf(+[](lua_State* L, C* b, Node* display, int index) {
                             // The node form of addDisplay is refused on a bone without tween
                             // data, before the display is added at the index.
                             requireInitBone(L, b, "kts.Bone:addDisplay");
                             b->addDisplay(display, index);
                           }),
                           luaWithSelf(+[](lua_State* L, C* b, ks::DisplayData* display, int index) {
                             // The data-record form gets the same init check as the node form.
                             requireInitBone(L, b, "kts.Bone:addDisplay");
                             b->addDisplay(display, index);
                           }))
          .member("getBlendFunc", &C::getBlendFunc)
          .member("removeFromParent", B::of<void(bool)>(&C::removeFromParent))
          .member("getColliderDetector", &C::getColliderDetector)
          .member("getChildArmature", &C::getChildArmature)
          .member("getTweenData", &C::getTweenData)
          .member("changeDisplayWithIndex", &C::changeDisplayWithIndex)
          .member("changeDisplayWithName", &C::changeDisplayWithName)
          .member("setArmature", &C::setArmature)
          .member("setBlendDirty", &C::setBlendDirty)
          .member("removeChildBone", &C::removeChildBone)
          .member("setChildArmature", &C::setChildArmature)
          .member("getNodeToArmatureTransform", &C::getNodeToArmatureTransform)
          .member("getDisplayManager", &C::getDisplayManager)
          .member("getArmature", &C::getArmature)
          .member("getBoneData", &C::getBoneData)
          .staticOverloads("create", B::of<C*(const std::string&)>(&C::create), B::of<C*()>(&C::create))
          .build();
  // Registers the bone table built above. create offers a name form and a no-argument form.
  return luaRegisterClass(L, table);
}

}  // namespace

// From here on, each exported entry forwards to the matching function in the unnamed namespace and
// returns its result.
int lua_register_kite_studio_ContourData(lua_State* L) { return registerContourData(L); }
int lua_register_kite_studio_DisplayData(lua_State* L) { return registerDisplayData(L); }
// Instantiates registerDisplayKind for ArmatureDisplayData, so this class gets its own static
// table.
int lua_register_kite_studio_ArmatureDisplayData(lua_State* L) {
  return registerDisplayKind<ks::ArmatureDisplayData>(L, "ArmatureDisplayData");
}
int lua_register_kite_studio_MovementData(lua_State* L) { return registerMovementData(L); }
int lua_register_kite_studio_BaseData(lua_State* L) { return registerBaseData(L); }
int lua_register_kite_studio_FrameData(lua_State* L) {
  return registerCopyRecord<ks::FrameData>(L, "FrameData", "kts.BaseData");
}
// The three list records share registerListRecord, each with its own traits struct and so its own
// table.
int lua_register_kite_studio_BoneData(lua_State* L) { return registerListRecord<BoneDataList>(L); }
int lua_register_kite_studio_ParticleDisplayData(lua_State* L) {
  return registerDisplayKind<ks::ParticleDisplayData>(L, "ParticleDisplayData");
}
int lua_register_kite_studio_ArmatureData(lua_State* L) { return registerArmatureData(L); }
int lua_register_kite_studio_MovementBoneData(lua_State* L) {
  return registerListRecord<MovementBoneDataList>(L);
}
// SpriteDisplayData uses the copy-record table with kts.DisplayData as its base.
int lua_register_kite_studio_SpriteDisplayData(lua_State* L) {
  return registerCopyRecord<ks::SpriteDisplayData>(L, "SpriteDisplayData", "kts.DisplayData");
}
int lua_register_kite_studio_TextureData(lua_State* L) { return registerListRecord<TextureDataList>(L); }
int lua_register_kite_studio_AnimationData(lua_State* L) { return registerAnimationData(L); }
int lua_register_kite_studio_ArmatureDataManager(lua_State* L) { return registerArmatureDataManager(L); }
int lua_register_kite_studio_Skin(lua_State* L) { return registerSkin(L); }
int lua_register_kite_studio_ArmatureAnimation(lua_State* L) { return registerArmatureAnimation(L); }
int lua_register_kite_studio_Armature(lua_State* L) { return registerArmature(L); }
int lua_register_kite_studio_Tween(lua_State* L) { return registerTween(L); }
int lua_register_kite_studio_BatchNode(lua_State* L) { return registerBatchNode(L); }
int lua_register_kite_studio_DisplayManager(lua_State* L) { return registerDisplayManager(L); }
int lua_register_kite_studio_Bone(lua_State* L) { return registerBone(L); }

}  // namespace kite
