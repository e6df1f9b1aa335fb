# Shared compile settings and the helpers every area uses.

add_library(kite_options INTERFACE)
# No fused multiply-add for a * b + c. clang fuses by default, also when it
# folds constants, so its optimised build computed slightly other results than
# the same code at run time, or GCC's build.
target_compile_options(kite_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>
  $<$<COMPILE_LANGUAGE:C>:-Wall>
  -ffp-contract=off)
target_include_directories(kite_options INTERFACE ${PROJECT_SOURCE_DIR}/engine)
if(KITE_SANITIZE STREQUAL "thread")
  set(KITE_THREAD_TESTS ON)
  # The class tables (KITE_CHECKS GLUE, see kite_script_checks) are calls from
  # the script thread into the engine, which is instrumented itself: they build
  # without the thread checks, at a fifth of this build's cost.
  target_compile_options(kite_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer
    "$<$<STREQUAL:$<TARGET_PROPERTY:KITE_CHECKS>,GLUE>:-fno-sanitize=thread>")
  target_link_options(kite_options INTERFACE -fsanitize=thread)
elseif(KITE_SANITIZE)
  set(KITE_THREAD_TESTS OFF)
  # float-cast-overflow is not part of "undefined". Test code (targets with
  # KITE_TEST_CODE set) is assertions over the engine: it builds uninstrumented,
  # which halves its compile time, while the engine and game code it calls stay
  # checked and every binary links the runtimes.
  # The dynamic-type check (vptr), the dearest of the undefined-behaviour
  # checks to compile, is kept only where objects arrive from scripts: the
  # script layer and its class tables (KITE_CHECKS, see kite_script_checks).
  set(kite_checked "$<NOT:$<BOOL:$<TARGET_PROPERTY:KITE_TEST_CODE>>>")
  set(kite_kind "$<TARGET_PROPERTY:KITE_CHECKS>")
  target_compile_options(kite_options INTERFACE
    "$<$<AND:${kite_checked},$<STREQUAL:${kite_kind},GLUE>>:-fsanitize=address,vptr>"
    "$<$<AND:${kite_checked},$<NOT:$<STREQUAL:${kite_kind},GLUE>>>:-fsanitize=address,undefined,float-cast-overflow>"
    "$<$<AND:${kite_checked},$<STREQUAL:${kite_kind},>>:-fno-sanitize=vptr>"
    -fno-omit-frame-pointer
    $<${kite_checked}:-fno-sanitize-recover=undefined,float-cast-overflow>)
  target_link_options(kite_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT KITE_FUZZ)
    # clang's sanitizer runtime as a shared library. Every leak's stack starts
    # in its malloc, so matching a suppression symbolises only that small
    # library, not the whole program: 0.6 s less at each exit with a leak.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} --print-runtime-dir
                    OUTPUT_VARIABLE kite_sanitizer_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    target_link_options(kite_options INTERFACE -shared-libasan "-Wl,-rpath,${kite_sanitizer_dir}")
  endif()
  # The test programs link at a fixed address: a sanitized program carries over
  # a million pointers the loader would relocate at every start (the Lua tests
  # start the client some seventy times), and links a third faster. The code
  # stays position-independent, so calls into shared libraries still go through
  # their tables.
  target_link_options(kite_options INTERFACE -no-pie)
else()
  set(KITE_THREAD_TESTS OFF)
endif()

# kite_script_checks(target [GLUE]): the script layer's sanitizer checks, the
# configuration's with the dynamic-type check. GLUE (the class tables:
# generated calls into the engine, which is checked itself) keeps only the
# address and dynamic-type checks, which halves its compile time.
function(kite_script_checks target)
  cmake_parse_arguments(S "GLUE" "" "" ${ARGN})
  if(S_GLUE)
    set_target_properties(${target} PROPERTIES KITE_CHECKS GLUE)
  else()
    set_target_properties(${target} PROPERTIES KITE_CHECKS SCRIPT)
  endif()
endfunction()

# clang's precompiled headers hold the absolute path of the folder they were
# built in, so every object made with one misses ccache in another checkout
# (CI builds a fresh clone); the clang builds go without, GCC's keep them.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
endif()

# Headers shared by every engine area's precompiled header.
set(KITE_PCH_HEADERS
  <algorithm> <cstdint> <cstdio> <cstring> <functional> <memory> <string>
  <unordered_map> <utility> <vector>)

# One precompiled header, built once, serves every engine area and library
# (their compile flags all come from kite_options); kite_use_pch(target) takes it.
add_library(kite_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
target_link_libraries(kite_pch PRIVATE kite_options)
target_precompile_headers(kite_pch PRIVATE ${KITE_PCH_HEADERS})
function(kite_use_pch target)
  target_precompile_headers(${target} REUSE_FROM kite_pch)
endfunction()

# lld links the large sanitized binaries several times faster than ld.bfd.
find_program(KITE_LLD ld.lld)
include(CheckLinkerFlag)
set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=bfd)
check_linker_flag(CXX -Wl,-z,pack-relative-relocs KITE_PACKED_RELOCS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(NOT KITE_SANITIZE AND KITE_PACKED_RELOCS)
  # The shipped programs keep their pointer relocations packed: the client's
  # 60,000 would fill a 1.5 MB table the loader reads at every start. GNU ld
  # links them, as lld 14 cannot mark the packed table for the C library.
  target_link_options(kite_options INTERFACE -fuse-ld=bfd -Wl,-z,pack-relative-relocs)
elseif(KITE_LLD)
  # Ninja already runs links side by side; lld's own threads add CPU time.
  target_link_options(kite_options INTERFACE -fuse-ld=lld -Wl,--threads=1)
endif()

set_property(GLOBAL PROPERTY KITE_ENGINE_OBJECTS "")

# kite_load_on_use(SOURCE NAME=LIBRARY-FILE...): the names the loader knows
# each library by, for SOURCE's forwards (platform/host/LoadOnUse.h), as
# KITE_SONAME_NAME.
function(kite_load_on_use source)
  set(defines "")
  foreach(pair IN LISTS ARGN)
    # A pkg-config list's further files (what its library needs) load with it.
    if(NOT pair MATCHES "^([A-Z]+)=(.+)$")
      continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    set(file ${CMAKE_MATCH_2})
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
    if(failed OR NOT dump MATCHES "SONAME +([^\n ]+)")
      message(FATAL_ERROR "no soname in ${file} (${name})")
    endif()
    list(APPEND defines "KITE_SONAME_${name}=\"${CMAKE_MATCH_1}\"")
  endforeach()
  set_source_files_properties(${source} PROPERTIES COMPILE_DEFINITIONS "${defines}")
endfunction()

# Unity builds: a target's sources are compiled in batches of a few files, so
# the headers they share are parsed, and their inline code compiled, once per
# batch. KITE_UNITY_BUILD=OFF compiles file by file (to check a file's includes).
option(KITE_UNITY_BUILD "Compile each target's sources in batches" ON)
set(KITE_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch")

# kite_unity(target [BATCH n]): batches of n sources in the target's order.
# Each batch is a file of the build folder that includes its sources by paths
# relative to itself (CMake's own batches name them by absolute path), so two
# checkouts write the same batches and ccache, with CCACHE_BASEDIR at the
# checkout, serves one's objects to the other. A batch takes the place of its
# first source in the target's list, so objects, and with them the
# registration order of static initialisers (the order tests run in), keep the
# order of the sources.
# A C source, a source marked SKIP_UNITY_BUILD_INCLUSION, with its own compile
# settings, or generated, stays a file of its own; the batches are made at the
# end of the calling folder's CMakeLists.txt, so settings made after the call
# count too.
function(kite_unity target)
  cmake_parse_arguments(U "" "BATCH" "" ${ARGN})
  if(NOT KITE_UNITY_BUILD)
    return()
  endif()
  if(NOT U_BATCH)
    set(U_BATCH ${KITE_UNITY_BATCH_SIZE})
  endif()
  # A deferred call reads its variables when it runs: pass the values.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL kite_unity_batches [[${target}]] ${U_BATCH})")
endfunction()

function(kite_unity_batches target U_BATCH)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(src_dir ${target} SOURCE_DIR)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/unity/${target})
  set(kept "")
  set(batch 0)
  set(count 0)
  set(content "")
  foreach(src IN LISTS srcs)
    get_source_file_property(skip ${src} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(defs ${src} COMPILE_DEFINITIONS)
    get_source_file_property(opts ${src} COMPILE_OPTIONS)
    get_source_file_property(generated ${src} GENERATED)
    if(NOT src MATCHES "\\.(cc|cpp)$" OR skip OR defs OR opts OR generated)
      list(APPEND kept ${src})
      continue()
    endif()
    if(count EQUAL 0)
      string(LENGTH "00${batch}" digits)
      math(EXPR from "${digits} - 3")
      string(SUBSTRING "00${batch}" ${from} 3 name)
      set(file ${dir}/b${name}.cpp)
      set_source_files_properties(${file} PROPERTIES GENERATED ON)
      list(APPEND kept ${file})
    endif()
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${src_dir})
    file(RELATIVE_PATH rel ${dir} ${abs})
    string(APPEND content "#include \"${rel}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL U_BATCH)
      file(GENERATE OUTPUT ${file} CONTENT "${content}")
      math(EXPR batch "${batch} + 1")
      set(count 0)
      set(content "")
    endif()
  endforeach()
  if(count GREATER 0)
    file(GENERATE OUTPUT ${file} CONTENT "${content}")
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept})
endfunction()

# kite_rapidjson_sources(file...): sources that parse or write JSON with
# Debian's RapidJSON 1.1.0, which offsets a null pointer inside its own stack
# (internal/stack.h); under the sanitizers they build without that one check,
# each a file of its own. Paths are relative to the calling directory.
function(kite_rapidjson_sources)
  if(KITE_SANITIZE AND NOT KITE_SANITIZE STREQUAL "thread")
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON
      SKIP_PRECOMPILE_HEADERS ON COMPILE_OPTIONS -fno-sanitize=pointer-overflow)
  endif()
endfunction()

# kite_add_area(name DIR dir [LIBS ...] [EXCLUDE files] [NO_UNITY files]): one OBJECT library per engine folder,
# sources found by glob so new files need no CMake edit.
function(kite_add_area name)
  cmake_parse_arguments(A "" "DIR" "LIBS;EXTRA_SOURCES;EXCLUDE;NO_UNITY" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.c)
  # EXCLUDE: the variants of another host (paths under the folder).
  foreach(path IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM srcs ${A_DIR}/${path})
  endforeach()
  # NO_UNITY: sources whose system headers must not reach their batch mates.
  foreach(path IN LISTS A_NO_UNITY)
    set_source_files_properties(${A_DIR}/${path} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  if(NOT srcs AND NOT A_EXTRA_SOURCES)
    return()  # folder not started yet
  endif()
  set(target kite_area_${name})
  string(REPLACE "/" "_" target ${target})
  add_library(${target} OBJECT ${srcs} ${A_EXTRA_SOURCES})
  target_link_libraries(${target} PUBLIC kite_options ${A_LIBS})
  kite_use_pch(${target})
  kite_unity(${target})
  set_property(GLOBAL APPEND PROPERTY KITE_ENGINE_OBJECTS ${target})
endfunction()

# kite_test_options(target): the compile settings of test code.
function(kite_test_options target)
  set_target_properties(${target} PROPERTIES KITE_TEST_CODE ON)
  # Test code is assertions: it builds unoptimised (the sanitizers see every
  # access); the engine it tests keeps the configuration's level. It carries
  # no line tables (a tenth of its compile time): a failed assertion names its
  # own line, and a sanitizer report names the test's functions.
  target_compile_options(${target} PRIVATE "$<$<CONFIG:Debug>:-O0;-g0>")
  if(KITE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC flags a test class whose fixture sits in an anonymous namespace once
    # the file is included into a batch; each batch is still one file.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The sources of `srcs` that the thread-sanitizer build compiles for the gtest
# filter `filter`: files defining tests of a suite the filter names, and files
# defining no tests (fixtures, helpers), as read at configure time. A filter of
# "*" keeps them all.
function(kite_thread_test_sources out filter)
  set(srcs ${ARGN})
  if(filter STREQUAL "*")
    set(${out} ${srcs} PARENT_SCOPE)
    return()
  endif()
  string(REPLACE ":" ";" patterns "${filter}")
  set(suites "")
  foreach(pattern IN LISTS patterns)
    string(REGEX REPLACE "\\..*$" "" suite "${pattern}")
    string(REPLACE "*" "[A-Za-z0-9_]*" suite "${suite}")
    list(APPEND suites "${suite}")
  endforeach()
  list(JOIN suites "|" suites)
  set(kept "")
  foreach(src IN LISTS srcs)
    file(READ ${src} text)
    if(NOT text MATCHES "TEST(_F|_P)?\\(" OR text MATCHES "TEST(_F|_P)?\\((${suites}),")
      list(APPEND kept ${src})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# kite_add_test(area [LIBS ...] [THREADS filter] [EXCLUDE subfolder ...]): one
# GoogleTest binary per area under tests/. THREADS names the tests that run
# threads (a gtest filter); the thread-sanitizer build makes only binaries that
# have some, of the files that hold them, and runs only those tests. EXCLUDE
# leaves out subfolders that are binaries of their own.
function(kite_add_test area)
  cmake_parse_arguments(T "" "THREADS" "LIBS;PROPERTIES;EXCLUDE" ${ARGN})
  if(KITE_THREAD_TESTS AND NOT T_THREADS)
    return()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
  foreach(sub IN LISTS T_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${area}/${sub}/")
  endforeach()
  if(srcs AND KITE_THREAD_TESTS)
    kite_thread_test_sources(srcs "${T_THREADS}" ${srcs})
  endif()
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" target test_${area})
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE kite_test_support ${T_LIBS})
  kite_test_options(${target})
  target_precompile_headers(${target} REUSE_FROM kite_test_pch)
  kite_unity(${target})
  if(KITE_THREAD_TESTS)
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1 --gtest_filter=${T_THREADS})
  else()
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
  endif()
  # A hung test fails instead of holding CI up. The leak checker leaves thread-local
  # storage unscanned: the sanitizer runtime misreads the dynamic TLS of the GL
  # driver that libEGL loads, and its tracer crashed at exit depending on layout
  # (seen with both compilers' runtimes, in a windowed client).
  set_tests_properties(${target} PROPERTIES
    TIMEOUT 900
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    ENVIRONMENT "KITE_FIXTURES=${CMAKE_CURRENT_SOURCE_DIR}/fixtures;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:use_tls=0;UBSAN_OPTIONS=print_stacktrace=1;TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp"
    ${T_PROPERTIES})
endfunction()
