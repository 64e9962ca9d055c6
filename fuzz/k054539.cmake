pcmboard_fuzzer(fuzz_k054539 ${CMAKE_CURRENT_LIST_DIR}/k054539_fuzz.cpp)
target_link_libraries(fuzz_k054539 PRIVATE k054539)
