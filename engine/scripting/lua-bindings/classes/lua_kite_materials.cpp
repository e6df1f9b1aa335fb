/*
 * Builds the Lua class tables for the material system and exposes one registration function per
 * class. RenderState derives from the Ref table, and Material, Technique and Pass each name the
 * RenderState table as base, so calling any of their accessors builds RenderState first. The two
 * LuaResult specializations make any bound member that returns a state block or vertex attribute
 * binding pointer push nothing, so those members bind without a class table of their own. Each
 * accessor keeps its table in a function-local static built on first call.
 */
#include "scripting/lua-bindings/classes/lua_kite_materials.h"

#include "foundation/Mat4.h"
#include "foundation/Properties.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/RenderState.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"
#include "renderer/VertexAttribBinding.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

// State blocks and vertex bindings have no class table: the getters push
// nothing (the call yields its receiver), the setter takes nil only.
template <>
struct LuaResult<RenderState::StateBlock*, void> {
  static constexpr bool pushes = false;
  // The pointer is ignored and the Lua stack is left as it was.
  static void push(lua_State*, RenderState::StateBlock*) {}
};
template <>
struct LuaResult<VertexAttribBinding*, void> {
  static constexpr bool pushes = false;
  static void push(lua_State*, VertexAttribBinding*) {}
};

namespace {

// The accessors sit in an unnamed namespace, so only the lua_register_kite_* functions below are
// visible to other sources.
const LuaClass& luaClassRenderState() {
  using R = RenderState;
  // initialize is bound as a static, so Lua calls it on the class table rather than on an
  // instance.
  static const LuaClass table = LuaClassBuilder<R>("RenderState", &luaClassRef())
                                    .member("setTexture", &R::setTexture)
                                    .member("getTopmost", &R::getTopmost)
                                    .member("getTexture", &R::getTexture)
                                    .member("bind", &R::bind)
                                    .member("getName", &R::getName)
                                    .member("getStateBlock", &R::getStateBlock)
                                    .statics("initialize", &R::initialize)
                                    .build();
  return table;
}

const LuaClass& luaClassMaterial() {
  using M = Material;
  // Material lists only its own members and names the RenderState table as its base.
  static const LuaClass table = LuaClassBuilder<M>("Material", &luaClassRenderState())
                                    .member("clone", &M::clone)
                                    .member("getTechniqueCount", &M::getTechniqueCount)
                                    .member("setName", &M::setName)
                                    .member("getTechniqueByIndex", &M::getTechniqueByIndex)
                                    .member("getName", &M::getName)
                                    .member("getTechniques", &M::getTechniques)
                                    .member("setTechnique", &M::setTechnique)
                                    .member("getTechniqueByName", &M::getTechniqueByName)
                                    .member("addTechnique", &M::addTechnique)
                                    .member("getTechnique", &M::getTechnique)
                                    .statics("createWithFilename", &M::createWithFilename)
                                    .statics("createWithGLStateProgram", &M::createWithGLStateProgram)
                                    .statics("createWithProperties", &M::createWithProperties)
                                    .build();
  return table;
}

// Technique, like Pass, keeps RenderState as base and adds creation from a GLProgramState.
const LuaClass& luaClassTechnique() {
  using T = Technique;
  // getName is bound through the RenderState member pointer, so it calls the inherited function
  // even though the RenderState base table already lists getName.
  static const LuaClass table = LuaClassBuilder<T>("Technique", &luaClassRenderState())
                                    .member("getPassCount", &T::getPassCount)
                                    .member("clone", &T::clone)
                                    .member("addPass", &T::addPass)
                                    .member("getPasses", &T::getPasses)
                                    .member("getName", &RenderState::getName)
                                    .member("getPassByIndex", &T::getPassByIndex)
                                    .statics("create", &T::create)
                                    .statics("createWithGLProgramState", &T::createWithGLProgramState)
                                    .build();
  return table;
}

const LuaClass& luaClassPass() {
  using B = LuaClassBuilder<Pass>;
  using P = Pass;
  // Two bind forms: a call with a matrix and a flag matches the first, and a matrix alone matches
  // the second.
  static const LuaClass table = B("Pass", &luaClassRenderState())
                                    .member("unbind", &P::unbind)
                                    .memberOverloads("bind", B::of<void(const Mat4&, bool)>(&P::bind),
                                                     B::of<void(const Mat4&)>(&P::bind))
                                    .member("clone", &P::clone)
                                    .member("getGLProgramState", &P::getGLProgramState)
                                    .member("getVertexAttributeBinding", &P::getVertexAttributeBinding)
                                    .member("getHash", &P::getHash)
                                    .member("setVertexAttribBinding", &P::setVertexAttribBinding)
                                    .statics("create", &P::create)
                                    .statics("createWithGLProgramState", &P::createWithGLProgramState)
                                    .build();
  return table;
}

}  // namespace

}  // namespace kite

// Each registration builds its table on first use, together with the base tables it points to,
// then returns luaRegisterClass's result.
int lua_register_kite_RenderState(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassRenderState()); }
int lua_register_kite_Material(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassMaterial()); }
int lua_register_kite_Technique(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassTechnique()); }
int lua_register_kite_Pass(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassPass()); }
