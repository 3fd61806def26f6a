# The instrument's owned state and its window's size rules.
target_sources(sonavi_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/instrument_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/instrument_state.cpp
)
