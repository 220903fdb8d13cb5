# pocket_add_module(NAME KIND exe|dll|cpl OUTPUT_DIR DIR SOURCES ... [RC file.rc] [LIBS ...])
#
# Builds a device module: an ELF shared object named NAME.KIND that links the device runtime.
# Its resources, compiled by windres into a .res image, travel inside the module in the
# non-loaded section ".rsrc", where the loader finds them.
find_program(POCKET_WINDRES NAMES i686-w64-mingw32-windres windres REQUIRED)

function(pocket_add_module name)
  cmake_parse_arguments(M "" "KIND;RC;OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  set(extra_sources)
  if(M_RC)
    get_filename_component(rc_abs ${M_RC} ABSOLUTE)
    get_filename_component(rc_dir ${rc_abs} DIRECTORY)
    set(res ${CMAKE_CURRENT_BINARY_DIR}/${name}.res)
    set(asm ${CMAKE_CURRENT_BINARY_DIR}/${name}_rsrc.S)
    add_custom_command(
      OUTPUT ${res}
      COMMAND ${POCKET_WINDRES} --preprocessor=cpp -I ${rc_dir} -I ${PROJECT_SOURCE_DIR}
              -O res -i ${rc_abs} -o ${res}
      DEPENDS ${rc_abs}
      IMPLICIT_DEPENDS C ${rc_abs}
      WORKING_DIRECTORY ${rc_dir}
      COMMENT "Compiling resources of ${name}")
    file(WRITE ${asm} ".section .rsrc,\"\",@progbits\n.incbin \"${res}\"\n")
    set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${res})
    list(APPEND extra_sources ${asm} ${res})
  endif()
  add_library(${name} SHARED ${M_SOURCES} ${extra_sources})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".${M_KIND}" OUTPUT_NAME ${name}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${M_OUTPUT_DIR})
  target_link_libraries(${name} PRIVATE pocketdev ${M_LIBS})
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic)
endfunction()
