# The course pages benchmarks read the shipped pages from the source tree.
target_compile_definitions(sonavi_bench PRIVATE SONAVI_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
