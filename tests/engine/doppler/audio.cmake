sonavi_add_test_program(sonavi_doppler_audio_tests
  ${CMAKE_CURRENT_LIST_DIR}/doppler_audio_test.cpp
)
