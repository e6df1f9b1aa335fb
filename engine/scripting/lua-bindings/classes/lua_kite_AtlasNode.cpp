/*
 * Builds kt.AtlasNode's class table on top of kt.Node's table and registers it with a Lua state.
 * luaClassAtlasNode builds the table once, as a function-local static, and every later call
 * returns that same object. lua_register_kite_AtlasNode passes the table to luaRegisterClass and
 * returns that call's result.
 */
#include "scripting/lua-bindings/classes/lua_kite_AtlasNode.h"

#include "nodes/AtlasNode.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

namespace kite {

const LuaClass& luaClassAtlasNode() {
  using A = AtlasNode;
  // Calling luaClassNode() while this table is being built makes the base table exist first.
  // Scripts get nodes from the constructor entry or from the static create, and init takes either
  // a tile file or a texture, so a constructed node still needs one of the two init calls.
  static const LuaClass table = LuaClassBuilder<A>("AtlasNode", &luaClassNode())
                                    .constructor<>()
                                    .member("updateAtlasValues", &A::updateAtlasValues)
                                    .member("initWithTileFile", &A::initWithTileFile)
                                    .member("getTexture", &A::getTexture)
                                    .member("setTextureAtlas", &A::setTextureAtlas)
                                    .member("setBlendFunc", &A::setBlendFunc)
                                    .member("getTextureAtlas", &A::getTextureAtlas)
                                    .member("getBlendFunc", &A::getBlendFunc)
                                    .member("getQuadsToDraw", &A::getQuadsToDraw)
                                    .member("setTexture", &A::setTexture)
                                    .member("initWithTexture", &A::initWithTexture)
                                    .member("setQuadsToDraw", &A::setQuadsToDraw)
                                    .statics("create", &A::create)
                                    .build();
  return table;
}

}  // namespace kite

int lua_register_kite_AtlasNode(lua_State* L) { return kite::luaRegisterClass(L, kite::luaClassAtlasNode()); }
