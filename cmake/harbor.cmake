# Build conventions shared by every target.

set(HARBOR_WARNINGS -Wall -Wextra)
set(HARBOR_SAN_FLAGS)
if(HARBOR_SANITIZE)
  set(HARBOR_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(HARBOR_TSAN)
  set(HARBOR_SAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
endif()
add_compile_options(${HARBOR_WARNINGS} ${HARBOR_SAN_FLAGS})
add_link_options(${HARBOR_SAN_FLAGS})

# Target name of the library for a folder below src/: src/platform/engine -> harbor_platform_engine.
function(harbor_target_for_dir out dir)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${dir})
  string(REPLACE "/" "_" name "${rel}")
  set(${out} harbor_${name} PARENT_SCOPE)
endfunction()

# harbor_library(DEPS <targets...> [BINDINGS_DEPS <targets...>]): the folder's static library
# from every .cpp in it. With BINDINGS_DEPS, the script bindings (*bindings*.cpp) form a library
# of their own, <target>_bindings, on top of the folder's library and those targets, so the
# folder's library itself needs no script interpreter.
# Headers are included as "platform/engine/world.h", "core/debuger.h", ...
function(harbor_library)
  cmake_parse_arguments(ARG "" "" "DEPS;BINDINGS_DEPS" ${ARGN})
  harbor_target_for_dir(target ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_BINDINGS_DEPS)
    set(binding_sources ${sources})
    list(FILTER binding_sources INCLUDE REGEX "bindings[^/]*\\.cpp$")
    list(FILTER sources EXCLUDE REGEX "bindings[^/]*\\.cpp$")
    add_library(${target}_bindings STATIC ${binding_sources})
    target_link_libraries(${target}_bindings PUBLIC ${target} ${ARG_BINDINGS_DEPS})
    set_property(GLOBAL APPEND PROPERTY HARBOR_LIBRARIES ${target}_bindings)
  endif()
  if(NOT sources)
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp)
    file(WRITE ${empty} "")
    set(sources ${empty})
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY HARBOR_LIBRARIES ${target})
endfunction()

# Every library of the project, for tools and benchmarks that reach across subsystems.
function(harbor_all_libraries out)
  get_property(libs GLOBAL PROPERTY HARBOR_LIBRARIES)
  set(${out} ${libs} PARENT_SCOPE)
endfunction()

if(HARBOR_FUZZ)
  # Libraries carry coverage for the fuzzers; the fuzz targets add the libFuzzer driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
