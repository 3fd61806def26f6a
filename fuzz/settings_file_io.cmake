# The settings file's read and write path through the file system, in every
# state the settings path can be in; seeds in corpus/settings_files/.
sonavi_add_fuzzer(sonavi_fuzz_settings_io ${CMAKE_CURRENT_LIST_DIR}/settings_file_io_fuzz.cpp)
file(GLOB sonavi_settings_io_seeds CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/corpus/settings_files/*)
add_test(NAME FuzzSettingsFileSeeds COMMAND sonavi_fuzz_settings_io ${sonavi_settings_io_seeds})
