# The tick benchmark runs the context with sonavi-sim's headless panels.
if(TARGET sonavi_sim_runner)
  target_link_libraries(sonavi_bench PRIVATE sonavi_sim_runner)
  target_compile_definitions(sonavi_bench PRIVATE SONAVI_BENCH_HAS_HEADLESS_PANELS=1)
endif()
