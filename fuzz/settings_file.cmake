# The settings file's reader and writer; seeds in corpus/settings/.
sonavi_add_fuzzer(sonavi_fuzz_settings ${CMAKE_CURRENT_LIST_DIR}/settings_file_fuzz.cpp)
file(GLOB sonavi_settings_seeds CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/corpus/settings/*)
add_test(NAME FuzzSettingsSeeds COMMAND sonavi_fuzz_settings ${sonavi_settings_seeds})
