# The start-up benchmark: a book against less on the same text, in a
# pseudo-terminal read back through libvterm.
find_package(PkgConfig)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(BENCH_VTERM IMPORTED_TARGET vterm)
endif()
find_package(ZLIB)
if(BENCH_VTERM_FOUND AND ZLIB_FOUND AND TARGET octavo-bind)
  add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
  target_link_libraries(startup_bench PRIVATE PkgConfig::BENCH_VTERM ZLIB::ZLIB)
  target_compile_definitions(startup_bench PRIVATE OCTAVO_BENCH_BINDER="$<TARGET_FILE:octavo-bind>")
  add_dependencies(startup_bench octavo-bind)
endif()
