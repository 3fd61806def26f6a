# The command language's dispatcher and the 3D window's report handler, on a
# real context with stand-in panels; seeds in corpus/commands/.
sonavi_add_fuzzer(sonavi_fuzz_commands ${CMAKE_CURRENT_LIST_DIR}/command_language_fuzz.cpp)
target_include_directories(sonavi_fuzz_commands PRIVATE ${CMAKE_SOURCE_DIR}/tests)
file(GLOB sonavi_command_seeds CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/corpus/commands/*)
add_test(NAME FuzzCommandSeeds COMMAND sonavi_fuzz_commands ${sonavi_command_seeds})
