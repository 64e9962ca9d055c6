# fuzz_romset: arbitrary bytes as a game's ROM archive, through the whole
# loading path. The fixture kit is compiled in to write the seed corpus.
pcmboard_fuzzer(fuzz_romset
  ${CMAKE_CURRENT_LIST_DIR}/romset_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/fixture_kit.cpp)
target_link_libraries(fuzz_romset PRIVATE romset)
# Coverage feedback from the loader itself, not only from the harness.
target_compile_options(romset PRIVATE -fsanitize=fuzzer-no-link)
