# sonavi-sim's argument parser, built from the runner's own sources (the
# fuzz build has no tools); seeds in corpus/sim_arguments/ (arguments
# separated by NUL bytes).
file(GLOB sonavi_fuzz_runner_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/sonavi-sim/*.cpp)
list(FILTER sonavi_fuzz_runner_sources EXCLUDE REGEX "/main\\.cpp$")
sonavi_add_fuzzer(sonavi_fuzz_sim_arguments ${CMAKE_CURRENT_LIST_DIR}/sim_arguments_fuzz.cpp
                  ${sonavi_fuzz_runner_sources})
target_include_directories(sonavi_fuzz_sim_arguments PRIVATE ${CMAKE_SOURCE_DIR}/tools/sonavi-sim)
file(GLOB sonavi_sim_argument_seeds CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/corpus/sim_arguments/*)
add_test(NAME FuzzSimArgumentSeeds COMMAND sonavi_fuzz_sim_arguments ${sonavi_sim_argument_seeds})
