# Debian packages the engine links against (scripts/deps.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)

pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLES2 REQUIRED IMPORTED_TARGET glesv2)
# The optional window of the host (libx11-dev).
find_package(X11)
pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(WEBSOCKETS REQUIRED IMPORTED_TARGET libwebsockets)
find_package(OpenSSL REQUIRED)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
pkg_check_modules(TINYOBJLOADER REQUIRED IMPORTED_TARGET tinyobjloader)
# FlatBuffers: the library, and flatc for the layout schema's accessors.
pkg_check_modules(FLATBUFFERS REQUIRED IMPORTED_TARGET flatbuffers)
find_program(KITE_FLATC flatc REQUIRED)

find_path(UTHASH_INCLUDE_DIR uthash.h REQUIRED)
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
# Chipmunk 7 ships no pkg-config file.
find_path(CHIPMUNK_INCLUDE_DIR chipmunk/chipmunk.h REQUIRED)
find_library(CHIPMUNK_LIBRARY chipmunk REQUIRED)
# Bullet (single precision) and Recast/Detour: Recast ships no pkg-config file.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_path(RECAST_INCLUDE_DIR recastnavigation/DetourNavMesh.h REQUIRED)
foreach(kite_recast_lib Detour DetourCrowd DetourTileCache DebugUtils Recast)
  find_library(RECAST_${kite_recast_lib}_LIBRARY ${kite_recast_lib} REQUIRED)
  list(APPEND RECAST_LIBRARIES ${RECAST_${kite_recast_lib}_LIBRARY})
endforeach()

# Debian builds tolua++ as a static archive for Lua 5.1; it is linked against
# LuaJIT only (never liblua5.1), with LuaJIT's headers first.
find_library(TOLUA_LIBRARY NAMES libtolua++5.1.a tolua++5.1 REQUIRED)
find_path(TOLUA_INCLUDE_DIR tolua++.h REQUIRED)
add_library(kite_tolua INTERFACE)
target_include_directories(kite_tolua BEFORE INTERFACE ${LUAJIT_INCLUDE_DIRS})
target_include_directories(kite_tolua INTERFACE ${TOLUA_INCLUDE_DIR})
target_link_libraries(kite_tolua INTERFACE ${TOLUA_LIBRARY} PkgConfig::LUAJIT)

# LuaSocket: Debian's static Lua 5.1 archives (linked against LuaJIT) and its
# Lua-written modules, compiled into the binary.
find_file(LUASOCKET_ARCHIVE liblua5.1-socket.a PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} REQUIRED)
find_file(LUAMIME_ARCHIVE liblua5.1-mime.a PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} REQUIRED)
find_path(LUASOCKET_LUA_DIR socket.lua PATHS /usr/share/lua/5.1 REQUIRED NO_DEFAULT_PATH)
