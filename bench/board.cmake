# bench_board: real-time factor of board_fill_audio (seconds of sound per
# second of computing) for a driver that never idles with 16 channels playing
# and for drivers that sleep in STOP; also counts allocations while playing.
set(board_bench_program_dir "${CMAKE_CURRENT_BINARY_DIR}/board_programs")
file(MAKE_DIRECTORY "${board_bench_program_dir}")
foreach(program board_busy board_idle)
  m68k_flat_binary(bench_${program}
    SOURCE "${CMAKE_CURRENT_LIST_DIR}/${program}.s"
    OUTPUT "${board_bench_program_dir}/${program}.bin")
endforeach()

if(PCMBOARD_SANITIZE)
  set(board_alloc_source board_alloc_uncounted.cpp)
else()
  set(board_alloc_source board_alloc_count.cpp)
endif()
add_executable(bench_board
  "${CMAKE_CURRENT_LIST_DIR}/board_bench.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/${board_alloc_source}")
target_link_libraries(bench_board PRIVATE board_core benchmark::benchmark)
target_compile_definitions(bench_board PRIVATE BOARD_BENCH_PROGRAM_DIR="${board_bench_program_dir}")
add_dependencies(bench_board bench_board_busy bench_board_idle)
