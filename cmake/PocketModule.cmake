# pocket_add_module(NAME KIND exe|dll|cpl OUTPUT_DIR DIR SOURCES ... [RC file.rc] [LIBS ...])
#
# Builds a device module: an ELF shared object named NAME.KIND that links the device runtime.
# Its resources, compiled by windres into a .res image, travel inside the module in the
# non-loaded section ".rsrc", where the loader finds them.
#
# The loader opens a private copy of the module for every device process and closes it again
# when the process ends, so a module must really unload: no STB_GNU_UNIQUE symbols (they pin
# an object in memory for good) and no interposition between instances (-Bsymbolic).
find_program(POCKET_WINDRES NAMES i686-w64-mingw32-windres windres REQUIRED)

function(pocket_add_module name)
  cmake_parse_arguments(M "" "KIND;RC;OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT M_KIND MATCHES "^(exe|dll|cpl)$")
    message(FATAL_ERROR "pocket_add_module(${name}): KIND must be exe, dll or cpl")
  endif()
  set(extra_sources)
  if(M_RC)
    get_filename_component(rc_abs ${M_RC} ABSOLUTE)
    get_filename_component(rc_dir ${rc_abs} DIRECTORY)
    set(res ${CMAKE_CURRENT_BINARY_DIR}/${name}.res)
    set(asm ${CMAKE_CURRENT_BINARY_DIR}/${name}_rsrc.S)
    # The preprocessor writes the headers the .rc includes into a depfile, so that editing a
    # resource header rebuilds the image.
    add_custom_command(
      OUTPUT ${res}
      COMMAND ${POCKET_WINDRES} --preprocessor=cpp
              --preprocessor-arg=-MD --preprocessor-arg=-MF --preprocessor-arg=${res}.d
              --preprocessor-arg=-MT --preprocessor-arg=${res}
              -D RC_INVOKED -I ${rc_dir} -I ${PROJECT_SOURCE_DIR}
              -O res -i ${rc_abs} -o ${res}
      DEPENDS ${rc_abs}
      DEPFILE ${res}.d
      WORKING_DIRECTORY ${rc_dir}
      COMMENT "Compiling resources of ${name}")
    file(CONFIGURE OUTPUT ${asm} CONTENT
      ".section .rsrc,\"\",@progbits\n.p2align 2\n.incbin \"${res}\"\n.section .note.GNU-stack,\"\",@progbits\n")
    set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${res})
    list(APPEND extra_sources ${asm})
  endif()
  add_library(${name} SHARED ${M_SOURCES} ${extra_sources})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".${M_KIND}" OUTPUT_NAME ${name}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${M_OUTPUT_DIR})
  target_compile_options(${name} PRIVATE $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-fno-gnu-unique>)
  target_link_libraries(${name} PRIVATE pocketdev ${M_LIBS})
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic)
endfunction()
