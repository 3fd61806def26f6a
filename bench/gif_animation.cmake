# The GIF animation benchmarks encode their 24-frame file with the asset
# generator's GIF writer.
if(TARGET sonavi_asset_painter)
  target_link_libraries(sonavi_bench PRIVATE sonavi_asset_painter)
  target_compile_definitions(sonavi_bench PRIVATE SONAVI_BENCH_HAS_ASSET_PAINTER=1)
endif()
