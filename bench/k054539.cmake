add_executable(bench_k054539 ${CMAKE_CURRENT_LIST_DIR}/k054539_bench.cpp)
target_link_libraries(bench_k054539 PRIVATE k054539 benchmark::benchmark)
