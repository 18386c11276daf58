# The device's own library files: host shared libraries (MODULE) that the
# device's Library::load opens with the host's loader. They are
# self-contained C-ABI code (no project library, nothing left undefined) and
# carry no sanitizer, so any process of the device can load them.
#
# lumivale_device_module(TARGET FILE NAME.EXT SOURCES ... [ICONS DIR] [OUTPUT_DIR DIR])
#   FILE: the device file name; ICONS: a folder of ID.png icon resources
#   (embedded, see cmake/embed_icons.cmake); OUTPUT_DIR: where the file goes
#   (default: the device image's \Windows).
function(lumivale_device_module target)
  cmake_parse_arguments(ARG "" "FILE;ICONS;OUTPUT_DIR" "SOURCES" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(ARG_ICONS)
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_icons.cpp)
    file(GLOB pictures CONFIGURE_DEPENDS ${ARG_ICONS}/*.png)
    add_custom_command(OUTPUT ${generated}
      COMMAND ${CMAKE_COMMAND} -DINPUT_DIR=${ARG_ICONS} -DOUTPUT=${generated}
              -P ${PROJECT_SOURCE_DIR}/cmake/embed_icons.cmake
      DEPENDS ${pictures} ${PROJECT_SOURCE_DIR}/cmake/embed_icons.cmake
      COMMENT "Embedding the icon resources of ${ARG_FILE}"
      VERBATIM)
    list(APPEND sources ${generated})
  endif()
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR "${LUMIVALE_DEVICE_IMAGE_DIR}/fs/Windows")
  endif()
  add_library(${target} MODULE ${sources})
  string(REGEX MATCH "^[^.]*" stem "${ARG_FILE}")
  string(REGEX MATCH "\\.[^.]*$" suffix "${ARG_FILE}")
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME "${stem}" SUFFIX "${suffix}"
    LIBRARY_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIR}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -fno-sanitize=all)
  target_link_options(${target} PRIVATE -fno-sanitize=all -Wl,-z,defs)
  lumivale_warnings(${target})
endfunction()
