/*
 * Fills module table kt with the engine's generated class tables by calling one registration
 * function per class or per family, all between luaBeginModuleKt and luaEndModuleKt. The order of
 * calls is the contract: a class table whose base is another kt class must come after that base.
 * So Ref leads, and families such as the events follow the tables they build on. Family functions
 * for actions, grids, transitions and events each register several tables in their own fixed
 * order.
 */
#include "scripting/lua-bindings/classes/lua_kite_auto.h"

#include "scripting/lua-bindings/classes/lua_kite_Animation.h"
#include "scripting/lua-bindings/classes/lua_kite_AnimationCache.h"
#include "scripting/lua-bindings/classes/lua_kite_AnimationFrame.h"
#include "scripting/lua-bindings/classes/lua_kite_AsyncTaskPool.h"
#include "scripting/lua-bindings/classes/lua_kite_AtlasNode.h"
#include "scripting/lua-bindings/classes/lua_kite_Camera.h"
#include "scripting/lua-bindings/classes/lua_kite_ClippingNode.h"
#include "scripting/lua-bindings/classes/lua_kite_Director.h"
#include "scripting/lua-bindings/classes/lua_kite_DrawNode.h"
#include "scripting/lua-bindings/classes/lua_kite_FileUtils.h"
#include "scripting/lua-bindings/classes/lua_kite_FontAtlas.h"
#include "scripting/lua-bindings/classes/lua_kite_Label.h"
#include "scripting/lua-bindings/classes/lua_kite_LabelAtlas.h"
#include "scripting/lua-bindings/classes/lua_kite_Layer.h"
#include "scripting/lua-bindings/classes/lua_kite_Menu.h"
#include "scripting/lua-bindings/classes/lua_kite_Node.h"
#include "scripting/lua-bindings/classes/lua_kite_ProtectedNode.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/classes/lua_kite_RenderTexture.h"
#include "scripting/lua-bindings/classes/lua_kite_Scene.h"
#include "scripting/lua-bindings/classes/lua_kite_Sprite.h"
#include "scripting/lua-bindings/classes/lua_kite_SpriteBatchNode.h"
#include "scripting/lua-bindings/classes/lua_kite_SpriteFrame.h"
#include "scripting/lua-bindings/classes/lua_kite_SpriteFrameCache.h"
#include "scripting/lua-bindings/classes/lua_kite_Texture2D.h"
#include "scripting/lua-bindings/classes/lua_kite_actions.h"
#include "scripting/lua-bindings/classes/lua_kite_events.h"
#include "scripting/lua-bindings/classes/lua_kite_grids.h"
#include "scripting/lua-bindings/classes/lua_kite_materials.h"
#include "scripting/lua-bindings/classes/lua_kite_particles.h"
#include "scripting/lua-bindings/classes/lua_kite_platform.h"
#include "scripting/lua-bindings/classes/lua_kite_shaders.h"
#include "scripting/lua-bindings/classes/lua_kite_tilemaps.h"
#include "scripting/lua-bindings/classes/lua_kite_transitions.h"
#include "scripting/lua-bindings/manual/LuaBindingToolkit.h"

int register_all_kite(lua_State* L) {
  // Opens kt before any class is registered; luaEndModuleKt closes it once all are in.
  kite::luaBeginModuleKt(L);
  // Ref goes first because Event, EventListener, Touch and EventDispatcher take its table as their
  // base, and the builder tables name kt.Ref as theirs.
  lua_register_kite_Ref(L);
  lua_register_kite_RenderState(L);
  lua_register_kite_Material(L);
  // Node is entered ahead of the node classes that follow it, such as AtlasNode and ProtectedNode;
  // moving a class above its base would break the base-first order.
  lua_register_kite_Node(L);
  lua_register_kite_AtlasNode(L);
  lua_register_kite_Image(L);
  lua_register_kite_ProtectedNode(L);
  lua_register_kite_Component(L);
  // sprites, layers and drawing nodes
  lua_register_kite_AnimationCache(L);
  lua_register_kite_Texture2D(L);
  // Layer is registered before LayerMultiplex, LayerColor and LayerGradient further down this
  // group.
  lua_register_kite_Layer(L);
  lua_register_kite_SpriteBatchNode(L);
  lua_register_kite_ClippingNode(L);
  lua_register_kite_LayerMultiplex(L);
  lua_register_kite_LayerColor(L);
  lua_register_kite_LayerGradient(L);
  lua_register_kite_DrawNode(L);
  lua_register_kite_SpriteFrame(L);
  lua_register_kite_SpriteFrameCache(L);
  lua_register_kite_Animation(L);
  lua_register_kite_ClippingRectangleNode(L);
  lua_register_kite_Sprite(L);
  lua_register_kite_AnimationFrame(L);
  // tile maps and parallax scrolling
  lua_register_kite_TileMapAtlas(L);
  lua_register_kite_TMXTilesetInfo(L);
  lua_register_kite_TMXTiledMap(L);
  lua_register_kite_TMXLayer(L);
  lua_register_kite_TMXObjectGroup(L);
  lua_register_kite_TMXLayerInfo(L);
  lua_register_kite_TMXMapInfo(L);
  lua_register_kite_ParallaxNode(L);
  // particle systems and the ready-made effects
  lua_register_kite_ParticleSystem(L);
  lua_register_kite_ParticleSystemQuad(L);
  lua_register_kite_ParticleSpiral(L);
  lua_register_kite_ParticleFireworks(L);
  lua_register_kite_ParticleFire(L);
  lua_register_kite_ParticleSmoke(L);
  lua_register_kite_ParticleSnow(L);
  lua_register_kite_ParticleSun(L);
  lua_register_kite_ParticleFlower(L);
  lua_register_kite_ParticleExplosion(L);
  lua_register_kite_ParticleGalaxy(L);
  lua_register_kite_ParticleMeteor(L);
  lua_register_kite_ParticleRain(L);
  // labels and the glyph atlas they pass through
  lua_register_kite_FontAtlas(L);
  lua_register_kite_Label(L);
  lua_register_kite_LabelAtlas(L);
  // menus and their items
  lua_register_kite_MenuItem(L);
  lua_register_kite_MenuItemSprite(L);
  lua_register_kite_MenuItemImage(L);
  lua_register_kite_MenuItemLabel(L);
  lua_register_kite_Menu(L);
  lua_register_kite_MenuItemAtlasFont(L);
  lua_register_kite_MenuItemFont(L);
  lua_register_kite_MenuItemToggle(L);
  // render textures, polygons, progress timers and streaks
  lua_register_kite_AutoPolygon(L);
  lua_register_kite_RenderTexture(L);
  lua_register_kite_PolygonInfo(L);
  lua_register_kite_ProgressTimer(L);
  lua_register_kite_MotionStreak(L);
  lua_register_kite_Scene(L);
  // Registers every action table in the order of luaActionClasses, which holds the whole list; a
  // new action class goes into that list, not here.
  lua_register_kite_actions(L);
  // grids, grid nodes, grid actions, the tween action and the action manager
  lua_register_kite_grids(L);
  // scene transitions
  lua_register_kite_transitions(L);
  // Registers the seventeen event, listener, touch and dispatcher tables in one call, well after
  // Ref, the base of Event and EventListener.
  lua_register_kite_events(L);
  lua_register_kite_Director(L);
  lua_register_kite_AsyncTaskPool(L);
  lua_register_kite_FileUtils(L);
  // shaders, materials, cameras, lights and platform services
  lua_register_kite_GLProgram(L);
  lua_register_kite_Technique(L);
  lua_register_kite_Pass(L);
  lua_register_kite_GLProgramState(L);
  lua_register_kite_GLProgramCache(L);
  lua_register_kite_Application(L);
  lua_register_kite_TextureCache(L);
  lua_register_kite_GLViewImpl(L);
  lua_register_kite_Device(L);
  // The generic background brush is registered ahead of the depth and color brushes, and Camera
  // ahead of the sky-box brush.
  lua_register_kite_CameraBackgroundBrush(L);
  lua_register_kite_CameraBackgroundDepthBrush(L);
  lua_register_kite_CameraBackgroundColorBrush(L);
  lua_register_kite_Camera(L);
  lua_register_kite_CameraBackgroundSkyBoxBrush(L);
  lua_register_kite_lights(L);
  lua_register_kite_ParticleBatchNode(L);
  // Closes the module opened at the top of the function.
  kite::luaEndModuleKt(L);
  // The results of all the registration calls are dropped; 1 is returned regardless.
  return 1;
}
