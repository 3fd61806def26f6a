# The GIF block walk, stand-alone frames and the player; seeds in corpus/gif/
# (the test animations of `sonavi-make-assets --gif-fixtures`, and cut or
# altered forms of them).
sonavi_add_fuzzer(sonavi_fuzz_gif ${CMAKE_CURRENT_LIST_DIR}/gif_file_fuzz.cpp)
file(GLOB sonavi_gif_seeds CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/corpus/gif/*)
add_test(NAME FuzzGifSeeds COMMAND sonavi_fuzz_gif ${sonavi_gif_seeds})
