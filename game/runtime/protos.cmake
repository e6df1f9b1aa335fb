# The runtime's messages: protoc output for protobuf-lite, made at build time
# and compiled into tovarn_game (included from game/CMakeLists.txt).
file(GLOB tovarn_protos CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/runtime/*.proto)
if(tovarn_protos AND TARGET tovarn_game)
  find_program(KITE_PROTOC protoc REQUIRED)
  pkg_check_modules(PROTOBUF_LITE REQUIRED IMPORTED_TARGET protobuf-lite)
  set(tovarn_proto_out ${CMAKE_CURRENT_BINARY_DIR}/generated)
  foreach(proto ${tovarn_protos})
    get_filename_component(stem ${proto} NAME_WE)
    set(out ${tovarn_proto_out}/runtime/${stem})
    add_custom_command(OUTPUT ${out}.pb.cc ${out}.pb.h
      COMMAND ${CMAKE_COMMAND} -E make_directory ${tovarn_proto_out}/runtime
      COMMAND ${KITE_PROTOC} --proto_path=${CMAKE_CURRENT_SOURCE_DIR} --cpp_out=${tovarn_proto_out} ${proto}
      DEPENDS ${proto} VERBATIM)
    set_source_files_properties(${out}.pb.cc PROPERTIES SKIP_PRECOMPILE_HEADERS ON COMPILE_OPTIONS -w)
    target_sources(tovarn_game PRIVATE ${out}.pb.cc)
  endforeach()
  target_include_directories(tovarn_game PUBLIC ${tovarn_proto_out})
  target_link_libraries(tovarn_game PUBLIC PkgConfig::PROTOBUF_LITE)
endif()
