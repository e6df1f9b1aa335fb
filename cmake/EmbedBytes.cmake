# Writes OUTPUT, a C++ file defining the bytes of INPUT as
# `const unsigned char kite::NAME[]` and their count `const size_t kite::NAME_size`.
# Run as: cmake -DINPUT=... -DOUTPUT=... -DNAME=... -DHEADER=... -P EmbedBytes.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR count "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n  " bytes "${bytes}")
get_filename_component(source ${INPUT} NAME)
set(text "// Generated from ${source}; do not edit.\n#include \"${HEADER}\"\n\nnamespace kite {\n\n")
string(APPEND text "const unsigned char ${NAME}[] = {\n  ${bytes}\n};\nconst size_t ${NAME}_size = ${count};\n")
string(APPEND text "\n}  // namespace kite\n")
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
