# fuzz_board: random program images run for 40 ticks through the board.
pcmboard_fuzzer(fuzz_board "${CMAKE_CURRENT_LIST_DIR}/board_fuzz.cpp")
target_link_libraries(fuzz_board PRIVATE board_core)
