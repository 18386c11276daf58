# Helpers shared by every folder's CMakeLists.

# Warnings as errors on our own code only; system headers stay quiet.
# GCC 12's optimiser reports false -Wrestrict warnings inside the standard
# library's string concatenation, and in optimised builds false
# -Wstringop-overflow/-overread and -Warray-bounds warnings on inlined vector
# code; those stay warnings there, so every ordinary build type builds.
function(lumivale_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-error=restrict
      "$<$<NOT:$<CONFIG:Debug>>:-Wno-error=stringop-overflow;-Wno-error=stringop-overread;-Wno-error=array-bounds>")
  endif()
endfunction()

if(LUMIVALE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# With libFuzzer the project's libraries carry the fuzzer's coverage too:
# the fuzz targets are small wrappers, and a fuzzer that sees only them
# finds little. Programs linking the libraries take the coverage runtime.
if(LUMIVALE_LIBFUZZER)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()

# The program's layers, bottom to top: each folder may include only the
# folders listed before it and itself.
set(LUMIVALE_LAYERS platform base gfx skin ui device home screens app)

# The include root a layer builds with: a folder of links to that layer and
# the layers below it, so that an include running upward does not build.
# Everything above the layers (tools, tests, benchmarks) sees the whole tree.
function(lumivale_layer_include_root layer out)
  list(FIND LUMIVALE_LAYERS ${layer} top)
  if(top EQUAL -1)
    set(${out} ${PROJECT_SOURCE_DIR} PARENT_SCOPE)
    return()
  endif()
  set(root ${PROJECT_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${root})
  foreach(below RANGE ${top})
    list(GET LUMIVALE_LAYERS ${below} folder)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# A library of ours: sources relative to the calling folder; includes read
# "platform/device.h", from the include root of the library's layer.
function(lumivale_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  if(LUMIVALE_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" layer "${folder}")
  lumivale_layer_include_root("${layer}" root)
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  lumivale_warnings(${name})
endfunction()

function(lumivale_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" layer "${folder}")
  lumivale_layer_include_root("${layer}" root)
  target_include_directories(${name} PRIVATE ${root})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  lumivale_warnings(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()

# A GoogleTest executable registered with CTest; LABELS tag its tests.
function(lumivale_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} lumivale_testing GTest::gtest GTest::gmock GTest::gtest_main)
  lumivale_warnings(${name})
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${ARG_LABELS}"
    DISCOVERY_TIMEOUT 60)
endfunction()
