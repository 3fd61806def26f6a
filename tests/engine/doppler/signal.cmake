# The Doppler signal generator and the instrument's settings operations.
sonavi_add_test_program(sonavi_doppler_signal_tests
  ${CMAKE_CURRENT_LIST_DIR}/doppler_signal_generator_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/instrument_settings_test.cpp
)
