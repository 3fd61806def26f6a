# The fixed-point transform, the velocity envelope, the spectral image and
# the scale and ruler rules.
target_sources(sonavi_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fixed_point_fft.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scale_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spectral_palette.cpp
  ${CMAKE_CURRENT_LIST_DIR}/velocity_envelope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spectral_display.cpp
)
