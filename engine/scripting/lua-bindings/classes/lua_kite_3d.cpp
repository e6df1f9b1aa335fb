/*
 * Describes twelve 3D engine classes to Lua and registers them in the kt unit. Each luaClass3D
 * function chains a LuaClassBuilder that names the class, its base, its constructor and the
 * members, statics and overload sets a script may call, and keeps the result in a function-local
 * static. The lua_register_kite_3d_ functions each hand one such table to luaRegisterClass.
 * register_all_kite_3d walks the k3DSlots list, so the whole unit is registered in one call. A
 * notNull modifier acts on the entry just before it.
 */
#include <string>

#include "3d/Animate3D.h"
#include "3d/Animation3D.h"
#include "3d/AttachNode.h"
#include "3d/BillBoard.h"
#include "3d/Bundle3D.h"
#include "3d/Mesh.h"
#include "3d/Skeleton3D.h"
#include "3d/Skybox.h"
#include "3d/Sprite3D.h"
#include "3d/Sprite3DCache.h"
#include "3d/Terrain.h"
#include "3d/MeshVertexData.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCube.h"
#include "scripting/lua-bindings/classes/lua_kite_3d.h"
#include "scripting/lua-bindings/manual/LuaFreshObject.h"

// The 3D classes in kt (kt.Terrain's setDetailMap, whose detail map has no
// Lua form, is hand-written). Bones, mesh index data and mesh skins have no Lua
// type: such arguments convert from nil only, and a bone result pushes
// nothing. kt.Sprite3D has no new of its own; the new of kt.Sprite3DCache
// and kt.Bundle3D, and the functions of manual/3d, are hand-written.

namespace kite {

namespace {

using Str = const std::string&;

// kt.Animation3D gets a plain new through constructor<>(). create is wrapped by luaDefaults with a
// default-constructed std::string, which is used when a script leaves out that last argument.
const LuaClass& luaClass3DAnimation3D() {
  using A = Animation3D;
  // The table is built on the first call only. C++ runs a function-local static's initializer
  // once, even with concurrent callers, so later calls return the same table and the reference
  // stays valid for the rest of the program.
  static const LuaClass table = LuaClassBuilder<A>(KT_LUA_UNIT_3D, "Animation3D", LuaNamedBase{"kt.Ref"})
                                    .constructor<>()
                                    .member("initWithFile", &A::initWithFile)
                                    .member("init", &A::init)
                                    .member("getDuration", &A::getDuration)
                                    .statics("create", luaDefaults(&A::create, std::string()))
                                    .build();
  return table;
}

const LuaClass& luaClass3DAnimate3D() {
  using A = Animate3D;
  using B = LuaClassBuilder<A>;
  using Anim = Animation3D*;
  // init and create each come in two forms under one name. B::of gives the exact signature, so
  // &A::init and &A::create each name a single overload, and every listed form joins the one Lua
  // entry. createWithFrames gets 30.0f for its last parameter when a script leaves it out.
  static const LuaClass table =
      B(KT_LUA_UNIT_3D, "Animate3D", LuaNamedBase{"kt.ActionInterval"})
          .constructorFrom(&luaNewFresh<A>)
          .member("setKeyFrameUserInfo", &A::setKeyFrameUserInfo)
          .member("getSpeed", &A::getSpeed)
          .member("setQuality", &A::setQuality)
          .member("setWeight", &A::setWeight)
          .member("removeFromMap", &A::removeFromMap)
          .member("initWithFrames", &A::initWithFrames)
          .member("getOriginInterval", &A::getOriginInterval)
          .member("setSpeed", &A::setSpeed)
          .memberOverloads("init", B::of<bool(Anim, float, float)>(&A::init), B::of<bool(Anim)>(&A::init))
          .member("setOriginInterval", &A::setOriginInterval)
          .member("getWeight", &A::getWeight)
          .member("getQuality", &A::getQuality)
          .staticOverloads("create", B::of<A*(Anim, float, float)>(&A::create), B::of<A*(Anim)>(&A::create))
          .statics("getTransitionTime", &A::getTransitionTime)
          .statics("createWithFrames", luaDefaults(&A::createWithFrames, 30.0f))
          .statics("setTransitionTime", &A::setTransitionTime)
          .build();
  return table;
}

const LuaClass& luaClass3DTextureCube() {
  using T = TextureCube;
  // setTexParameters takes a Texture2D::TexParams, which lua_kite_3d.h converts from a Lua value
  // through luaval_to_texparams.
  static const LuaClass table = LuaClassBuilder<T>(KT_LUA_UNIT_3D, "TextureCube", LuaNamedBase{"kt.Texture2D"})
                                    .constructor<>()
                                    .member("reloadTexture", &T::reloadTexture)
                                    .member("setTexParameters", &T::setTexParameters)
                                    .statics("create", &T::create)
                                    .build();
  return table;
}

// An attach node follows its bone: it cannot be made without one.
const LuaClass& luaClass3DAttachNode() {
  using A = AttachNode;
  // notNull(0) comes right after create, so it applies to create's first argument.
  static const LuaClass table = LuaClassBuilder<A>(KT_LUA_UNIT_3D, "AttachNode", LuaNamedBase{"kt.Node"})
                                    .constructorFrom(&luaNewFresh<A>)
                                    .statics("create", &A::create)
                                    .notNull(0)
                                    .build();
  return table;
}

const LuaClass& luaClass3DBillBoard() {
  using C = BillBoard;
  using B = LuaClassBuilder<C>;
  using M = BillBoard::Mode;
  // face is a plain local evaluated on every call, but only the first call's value counts. That is
  // the call that builds the static table below; later calls return the finished table.
  const M face = M::FACE_CAMERA_POSITION;
  // Each of the three create forms and createWithTexture takes face as its default mode, so a
  // script that gives no mode gets FACE_CAMERA_POSITION.
  static const LuaClass table =
      B(KT_LUA_UNIT_3D, "BillBoard", LuaNamedBase{"kt.Sprite"})
          .constructor<>()
          .member("getMode", &C::getMode)
          .member("setMode", &C::setMode)
          .staticOverloads("create", luaDefaults(B::of<C*(Str, M)>(&C::create), face),
                           luaDefaults(B::of<C*(M)>(&C::create), face),
                           luaDefaults(B::of<C*(Str, const Rect&, M)>(&C::create), face))
          .reports(2)
          .statics("createWithTexture", luaDefaults(&C::createWithTexture, face))
          .build();
  return table;
}

// A mesh is drawn into a renderer: draw refuses nil for it.
const LuaClass& luaClass3DMesh() {
  using M = Mesh;
  using B = LuaClassBuilder<M>;
  // setTexture accepts either a Texture2D or a string, and B::of picks which C++ overload each
  // form binds. setMeshIndexData and setSkin take types with no Lua form, so, as the note at the
  // top says, only nil reaches them. The notNull(0) right after draw is what makes draw refuse
  // nil.
  static const LuaClass table =
      B(KT_LUA_UNIT_3D, "Mesh", LuaNamedBase{"kt.Ref"})
          .constructorFrom(&luaNewFresh<M>)
          .memberOverloads("setTexture", B::of<void(Texture2D*)>(&M::setTexture), B::of<void(Str)>(&M::setTexture))
          .reports(1)
          .member("getTexture", &M::getTexture)
          .member("getMaterial", &M::getMaterial)
          .member("getVertexSizeInBytes", &M::getVertexSizeInBytes)
          .member("setMaterial", &M::setMaterial)
          .member("getName", &M::getName)
          .member("getMeshVertexAttribute", &M::getMeshVertexAttribute)
          .member("calculateAABB", &M::calculateAABB)
          .member("draw", &M::draw)
          .notNull(0)
          .member("getBlendFunc", &M::getBlendFunc)
          .member("setName", &M::setName)
          .member("setMeshIndexData", &M::setMeshIndexData)
          .member("getMeshVertexAttribCount", &M::getMeshVertexAttribCount)
          .member("setBlendFunc", &M::setBlendFunc)
          .member("setForce2DQueue", &M::setForce2DQueue)
          .member("setSkin", &M::setSkin)
          .member("isVisible", &M::isVisible)
          .member("setGLProgramState", &M::setGLProgramState)
          .member("setVisible", &M::setVisible)
          .build();
  return table;
}

const LuaClass& luaClass3DSkeleton3D() {
  using S = Skeleton3D;
  // Any of these entries whose result is a bone pushes nothing, and any whose parameter is a bone
  // accepts only nil, as the note at the top says.
  static const LuaClass table = LuaClassBuilder<S>(KT_LUA_UNIT_3D, "Skeleton3D", LuaNamedBase{"kt.Ref"})
                                    .constructorFrom(&luaNewFresh<S>)
                                    .member("removeAllBones", &S::removeAllBones)
                                    .member("addBone", &S::addBone)
                                    .member("getBoneByName", &S::getBoneByName)
                                    .member("getRootBone", &S::getRootBone)
                                    .member("updateBoneMatrix", &S::updateBoneMatrix)
                                    .member("getBoneByIndex", &S::getBoneByIndex)
                                    .member("getRootCount", &S::getRootCount)
                                    .member("getBoneIndex", &S::getBoneIndex)
                                    .member("getBoneCount", &S::getBoneCount)
                                    .build();
  return table;
}

const LuaClass& luaClass3DSkybox() {
  using S = Skybox;
  using B = LuaClassBuilder<S>;
  // init is bound through B::of to its six-string form only. create offers both a no-argument form
  // and the six-string form.
  static const LuaClass table =
      B(KT_LUA_UNIT_3D, "Skybox", LuaNamedBase{"kt.Node"})
          .constructor<>()
          .member("reload", &S::reload)
          .member("init", B::of<bool(Str, Str, Str, Str, Str, Str)>(&S::init))
          .member("setTexture", &S::setTexture)
          .staticOverloads("create", B::of<S*()>(&S::create), B::of<S*(Str, Str, Str, Str, Str, Str)>(&S::create))
          .reports(0)
          .build();
  return table;
}

const LuaClass& luaClass3DSprite3D() {
  using S = Sprite3D;
  using B = LuaClassBuilder<S>;
  // Scripts make a Sprite3D only through create, which has a no-argument form, a one-string form
  // and a two-string form. setMaterial likewise has two forms, the second adding an int.
  static const LuaClass table =
      B(KT_LUA_UNIT_3D, "Sprite3D", LuaNamedBase{"kt.Node"})
          .member("setCullFaceEnabled", &S::setCullFaceEnabled)
          .memberOverloads("setTexture", B::of<void(Texture2D*)>(&S::setTexture), B::of<void(Str)>(&S::setTexture))
          .reports(1)
          .member("getLightMask", &S::getLightMask)
          .member("getMaterial", &S::getMaterial)
          .member("setCullFace", &S::setCullFace)
          .member("removeAllAttachNode", &S::removeAllAttachNode)
          .memberOverloads("setMaterial", B::of<void(Material*)>(&S::setMaterial),
                           B::of<void(Material*, int)>(&S::setMaterial))
          .reports(1)
          .member("getMesh", &S::getMesh)
          .member("getMeshCount", &S::getMeshCount)
          .member("getMeshByIndex", &S::getMeshByIndex)
          .member("isForceDepthWrite", &S::isForceDepthWrite)
          .member("getBlendFunc", &S::getBlendFunc)
          .member("setLightMask", &S::setLightMask)
          .member("getAttachNode", &S::getAttachNode)
          .member("setBlendFunc", &S::setBlendFunc)
          .member("setForce2DQueue", &S::setForce2DQueue)
          .member("removeAttachNode", &S::removeAttachNode)
          .member("getSkeleton", &S::getSkeleton)
          .member("setForceDepthWrite", &S::setForceDepthWrite)
          .member("getMeshByName", &S::getMeshByName)
          .staticOverloads("create", B::of<S*()>(&S::create), B::of<S*(Str, Str)>(&S::create),
                           B::of<S*(Str)>(&S::create))
          .reports(2)
          .build();
  return table;
}

// Not reference counted: new (hand-written) is owned by Lua, the shared
// cache is not; destroyInstance empties the values holding it.
const LuaClass& luaClass3DSprite3DCache() {
  using C = Sprite3DCache;
  // The table is built in an immediately called lambda because collector must be assigned after
  // build() returns and before the table becomes a const static. No base is named, as
  // Sprite3DCache is not a kt.Ref.
  static const LuaClass table = [] {
    LuaClass t = LuaClassBuilder<C>(KT_LUA_UNIT_3D, "Sprite3DCache")
                     .member("removeSprite3DData", &C::removeSprite3DData)
                     .member("removeAllSprite3DData", &C::removeAllSprite3DData)
                     .statics("destroyInstance", &C::destroyInstance)
                     .statics("getInstance", &C::getInstance)
                     .build();
    // Objects that Lua owns are collected as Lua3DPlainFresh<C>, the subclass from lua_kite_3d.h
    // that adds nothing, because C's own constructor and destructor are not public.
    t.collector = luaCollectObject<Lua3DPlainFresh<C>>;
    return t;
  }();
  return table;
}

const LuaClass& luaClass3DTerrain() {
  using T = Terrain;
  // Any entry here that takes a Terrain::TerrainData stays in the table but always fails with the
  // invalid-arguments error when called, because lua_kite_3d.h gives that type no Lua form.
  static const LuaClass table = LuaClassBuilder<T>(KT_LUA_UNIT_3D, "Terrain", LuaNamedBase{"kt.Node"})
                                    .constructorFrom(&luaNewFresh<T>)
                                    .member("initHeightMap", &T::initHeightMap)
                                    .member("setMaxDetailMapAmount", &T::setMaxDetailMapAmount)
                                    .member("setDrawWire", &T::setDrawWire)
                                    .member("getHeightData", &T::getHeightData)
                                    .member("resetHeightMap", &T::resetHeightMap)
                                    .member("setLightDir", &T::setLightDir)
                                    .member("setAlphaMap", &T::setAlphaMap)
                                    .member("setSkirtHeightRatio", &T::setSkirtHeightRatio)
                                    .member("convertToTerrainSpace", &T::convertToTerrainSpace)
                                    .member("initTextures", &T::initTextures)
                                    .member("initProperties", &T::initProperties)
                                    .member("initWithTerrainData", &T::initWithTerrainData)
                                    .member("setLODDistance", &T::setLODDistance)
                                    .member("getTerrainSize", &T::getTerrainSize)
                                    .member("getNormal", &T::getNormal)
                                    .member("reload", &T::reload)
                                    .member("getImageHeight", &T::getImageHeight)
                                    .member("setLightMap", &T::setLightMap)
                                    .member("setIsEnableFrustumCull", &T::setIsEnableFrustumCull)
                                    .member("getMinHeight", &T::getMinHeight)
                                    .member("getMaxHeight", &T::getMaxHeight)
                                    .build();
  return table;
}

const LuaClass& luaClass3DBundle3D() {
  using C = Bundle3D;
  // Like Sprite3DCache, this table is built in a lambda so its collector can be set. destroyBundle
  // is bound to lua3DDestroyBundle rather than to a Bundle3D member, so it can turn away a bundle
  // that Lua's collector will free.
  static const LuaClass table = [] {
    LuaClass t = LuaClassBuilder<C>(KT_LUA_UNIT_3D, "Bundle3D")
                     .member("load", &C::load)
                     .member("loadSkinData", &C::loadSkinData)
                     .member("clear", &C::clear)
                     .member("loadMaterials", &C::loadMaterials)
                     .member("loadNodes", &C::loadNodes)
                     .member("loadAnimationData", &C::loadAnimationData)
                     .statics("createBundle", &C::createBundle)
                     .statics("destroyBundle", &lua3DDestroyBundle)
                     .build();
    // lua3DCollectBundle runs when Lua collects a bundle made by new. Any loader here that takes
    // MaterialDatas or NodeDatas, which have no Lua form in lua_kite_3d.h, fails at call time.
    t.collector = lua3DCollectBundle;
    return t;
  }();
  return table;
}

// Bases come from the core module, registered before.
const LuaClassSlot k3DSlots[] = {
    {"kt.Animate3D", lua_register_kite_3d_Animate3D},
    {"kt.Sprite3D", lua_register_kite_3d_Sprite3D},
    {"kt.AttachNode", lua_register_kite_3d_AttachNode},
    {"kt.TextureCube", lua_register_kite_3d_TextureCube},
    {"kt.Sprite3DCache", lua_register_kite_3d_Sprite3DCache},
    {"kt.Terrain", lua_register_kite_3d_Terrain},
    {"kt.Skybox", lua_register_kite_3d_Skybox},
    {"kt.Bundle3D", lua_register_kite_3d_Bundle3D},
    {"kt.Skeleton3D", lua_register_kite_3d_Skeleton3D},
    {"kt.BillBoard", lua_register_kite_3d_BillBoard},
    {"kt.Animation3D", lua_register_kite_3d_Animation3D},
    {"kt.Mesh", lua_register_kite_3d_Mesh},
};

}  // namespace

}  // namespace kite

// k3DSlots pairs each kt. name with one of these wrappers, so register_all_kite_3d and a direct
// call reach the same table. Whichever runs first builds it.
int lua_register_kite_3d_Animate3D(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClass3DAnimate3D()); }
int lua_register_kite_3d_Sprite3D(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClass3DSprite3D()); }
int lua_register_kite_3d_AttachNode(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClass3DAttachNode()); }
int lua_register_kite_3d_TextureCube(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClass3DTextureCube());
}
int lua_register_kite_3d_Sprite3DCache(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClass3DSprite3DCache());
}
int lua_register_kite_3d_Terrain(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClass3DTerrain()); }
int lua_register_kite_3d_Skybox(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClass3DSkybox()); }
int lua_register_kite_3d_Bundle3D(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClass3DBundle3D()); }
int lua_register_kite_3d_Skeleton3D(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClass3DSkeleton3D()); }
int lua_register_kite_3d_BillBoard(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClass3DBillBoard()); }
int lua_register_kite_3d_Animation3D(lua_State* L) {
  return kite::luaRegisterClass(L, kite::luaClass3DAnimation3D());
}
int lua_register_kite_3d_Mesh(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClass3DMesh()); }

// Registers the k3DSlots entries in the KT_LUA_UNIT_3D unit, in list order. None of the twelve
// takes another of them as its base; every base is kt.Ref, kt.ActionInterval, kt.Texture2D,
// kt.Node or kt.Sprite.
int register_all_kite_3d(lua_State* L) {
  return kite::luaRegisterSlots(L, kite::KT_LUA_UNIT_3D, kite::luaClassList(kite::k3DSlots));
}
