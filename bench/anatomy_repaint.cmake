# The anatomy display's repaint benchmarks draw the real Qt window offscreen
# with the generated z_willis.bmp; only in builds with the UI.
if(TARGET sonavi_ui)
  target_link_libraries(sonavi_bench PRIVATE sonavi_ui)
  target_compile_definitions(sonavi_bench PRIVATE SONAVI_BENCH_HAS_UI=1)
  if(DEFINED SONAVI_ASSETS_DIR)
    target_compile_definitions(sonavi_bench PRIVATE SONAVI_BENCH_IMAGES_DIR="${SONAVI_ASSETS_DIR}/Images")
  endif()
  if(TARGET sonavi_assets)
    add_dependencies(sonavi_bench sonavi_assets)
  endif()
endif()
