# The Doppler audio feed and the manual-clock sound buffer.
target_sources(sonavi_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/doppler_audio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manual_sound_buffer.cpp
)
