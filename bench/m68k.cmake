# Speed of the 68000 core on a sound-driver-like routine, in slices of 25000
# cycles. Joins the build once the core library exists.
if(TARGET m68k)
  m68k_flat_binary(m68k_bench_driver
    SOURCE ${CMAKE_CURRENT_LIST_DIR}/m68k_driver.s
    OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/m68k_driver.bin")
  add_executable(bench_m68k ${CMAKE_CURRENT_LIST_DIR}/m68k_bench.cpp)
  add_dependencies(bench_m68k m68k_bench_driver)
  target_include_directories(bench_m68k PRIVATE "${PROJECT_SOURCE_DIR}")
  target_compile_definitions(bench_m68k PRIVATE
    M68K_DRIVER_PROGRAM="${CMAKE_CURRENT_BINARY_DIR}/m68k_driver.bin")
  target_link_libraries(bench_m68k PRIVATE m68k benchmark::benchmark)
endif()
