# The 3D window's command texts and approach requests. Seeds: corpus/window_command/.
sonavi_add_fuzzer(sonavi_fuzz_window_command window_command_fuzz.cpp)
file(GLOB sonavi_window_command_seeds CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/window_command/*)
add_test(NAME FuzzWindowCommandSeeds COMMAND sonavi_fuzz_window_command ${sonavi_window_command_seeds})
