# Checks that a layer's include root stops at its layer: from home/, an
# include of a layer below builds and one of a layer above does not.
#   cmake -DCOMPILER=... -DLAYERS=.../layers -DWORK=... -P layers_check.cmake
foreach(var COMPILER LAYERS WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "layers_check: ${var} is not set")
  endif()
endforeach()
file(MAKE_DIRECTORY ${WORK})

function(try_include header out_ok out_text)
  string(MAKE_C_IDENTIFIER "${header}" name)
  file(WRITE ${WORK}/${name}.cpp "#include \"${header}\"\n")
  execute_process(
    COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${LAYERS}/home ${WORK}/${name}.cpp
    RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE text)
  if(rc EQUAL 0)
    set(${out_ok} TRUE PARENT_SCOPE)
  else()
    set(${out_ok} FALSE PARENT_SCOPE)
  endif()
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

try_include("base/datetime.h" below_ok below_text)
if(NOT below_ok)
  message(FATAL_ERROR "an include of a lower layer does not build from home/:\n${below_text}")
endif()
try_include("screens/screen_set.h" above_ok above_text)
if(above_ok)
  message(FATAL_ERROR "an include of a higher layer (screens/) builds from home/")
endif()
if(NOT above_text MATCHES "screens/screen_set.h")
  message(FATAL_ERROR "the upward include failed for another reason:\n${above_text}")
endif()
message(STATUS "layers: home/ reaches base/ and not screens/")
