# Assembles a 68000 program in GNU assembler syntax into a flat binary whose
# first byte is 68000 address 0 (reset vectors first).
#   m68k_flat_binary(<target> SOURCE <file.s> OUTPUT <file.bin> [INCLUDE_DIRS ...])
find_program(M68K_AS m68k-linux-gnu-as)
find_program(M68K_LD m68k-linux-gnu-ld)
find_program(M68K_OBJCOPY m68k-linux-gnu-objcopy)

function(m68k_flat_binary target)
  cmake_parse_arguments(ARG "" "SOURCE;OUTPUT" "INCLUDE_DIRS" ${ARGN})
  if(NOT M68K_AS OR NOT M68K_LD OR NOT M68K_OBJCOPY)
    message(FATAL_ERROR "m68k-linux-gnu binutils not found (Debian package binutils-m68k-linux-gnu)")
  endif()
  get_filename_component(src "${ARG_SOURCE}" ABSOLUTE)
  get_filename_component(srcdir "${src}" DIRECTORY)
  set(obj "${ARG_OUTPUT}.o")
  set(elf "${ARG_OUTPUT}.elf")
  set(incs -I "${srcdir}")
  foreach(d ${ARG_INCLUDE_DIRS})
    list(APPEND incs -I "${d}")
  endforeach()
  add_custom_command(
    OUTPUT "${ARG_OUTPUT}"
    COMMAND "${M68K_AS}" -m68000 ${incs} -o "${obj}" "${src}"
    COMMAND "${M68K_LD}" -Ttext=0 -e 0 -o "${elf}" "${obj}"
    COMMAND "${M68K_OBJCOPY}" -O binary "${elf}" "${ARG_OUTPUT}"
    DEPENDS "${src}"
    COMMENT "Assembling 68000 program ${ARG_SOURCE}"
    VERBATIM)
  add_custom_target(${target} DEPENDS "${ARG_OUTPUT}")
endfunction()
