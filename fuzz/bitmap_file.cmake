# The bitmap reader and decoders; seeds in corpus/bitmap/.
sonavi_add_fuzzer(sonavi_fuzz_bitmap ${CMAKE_CURRENT_LIST_DIR}/bitmap_file_fuzz.cpp)
file(GLOB sonavi_bitmap_seeds CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/corpus/bitmap/*)
add_test(NAME FuzzBitmapSeeds COMMAND sonavi_fuzz_bitmap ${sonavi_bitmap_seeds})
