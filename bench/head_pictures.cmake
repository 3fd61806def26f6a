# The head pictures' ray tracer lives in the asset generator's library.
if(TARGET sonavi_asset_painter)
  target_link_libraries(sonavi_bench PRIVATE sonavi_asset_painter)
  target_compile_definitions(sonavi_bench PRIVATE SONAVI_BENCH_HAS_ASSET_PAINTER=1)
endif()
