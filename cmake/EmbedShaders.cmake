# Writes OUTPUT, a C++ file defining one `const char*` per shader file in
# SHADER_DIR: "ktName.vert" becomes kite::ktName_vert, "ktName.frag" kite::ktName_frag.
# Run as: cmake -DSHADER_DIR=... -DOUTPUT=... -P EmbedShaders.cmake
file(GLOB shaders ${SHADER_DIR}/*.vert ${SHADER_DIR}/*.frag)
list(SORT shaders)
set(text "// Generated from engine/renderer/shaders; do not edit.\n#include \"renderer/shaders/Shaders.h\"\n\nnamespace kite {\n")
foreach(shader ${shaders})
  get_filename_component(stem ${shader} NAME_WE)
  get_filename_component(ext ${shader} EXT)
  string(SUBSTRING ${ext} 1 -1 ext)
  file(READ ${shader} source)
  string(APPEND text "\nconst char* ${stem}_${ext} = R\"KTSHADER(${source})KTSHADER\";\n")
endforeach()
string(APPEND text "\n}  // namespace kite\n")
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
