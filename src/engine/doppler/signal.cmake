# The Doppler signal generator, the settings' scale factors and the
# instrument's settings operations.
target_sources(sonavi_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/doppler_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/instrument_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/doppler_signal_generator.cpp
)
