# Random code on the 68000 core. Joins the build once the core library exists.
if(TARGET m68k)
  pcmboard_fuzzer(fuzz_m68k ${CMAKE_CURRENT_LIST_DIR}/m68k_fuzz.cpp)
  target_include_directories(fuzz_m68k PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(fuzz_m68k PRIVATE m68k)
  # Random code spends its time inside the core: give the fuzzer coverage
  # feedback from there. The sanitizer runtimes resolve the coverage hooks in
  # the other programs that link the core.
  if(PCMBOARD_SANITIZE)
    target_compile_options(m68k PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endif()
