# The chip's sources are compiled into the target, so that they carry the
# fuzzer's coverage instrumentation; the library itself is built without it.
pcmboard_fuzzer(fuzz_k054539
  ${CMAKE_CURRENT_LIST_DIR}/k054539_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/k054539/state.cpp
  ${CMAKE_SOURCE_DIR}/k054539/registers.cpp
  ${CMAKE_SOURCE_DIR}/k054539/render.cpp)
target_include_directories(fuzz_k054539 PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(fuzz_k054539 PRIVATE romset)
