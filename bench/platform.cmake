# The sound callback benchmark drives the platform layer's mixer.
target_link_libraries(sonavi_bench PRIVATE sonavi_platform)
