# FFTW's single-precision transform: the baseline the spectrum benchmark
# compares the fixed-point transform with. Benchmarks only.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
target_link_libraries(sonavi_bench PRIVATE PkgConfig::FFTW3F)
