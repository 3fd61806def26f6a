# The fixed-point transform, the velocity envelope, the spectral image and
# the scale and ruler rules.
sonavi_add_test_program(sonavi_doppler_spectrum_tests
  ${CMAKE_CURRENT_LIST_DIR}/fixed_point_fft_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/velocity_envelope_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scale_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spectral_display_test.cpp
)
