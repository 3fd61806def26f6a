# The instrument window's size rules and the instrument's owned state.
sonavi_add_test_program(sonavi_doppler_instrument_tests
  ${CMAKE_CURRENT_LIST_DIR}/instrument_layout_test.cpp
)
