# Find's benchmark: a global search that finds nothing in a full book of
# prose, against a search of the same text decoded in memory.
find_package(ZLIB)
if(ZLIB_FOUND AND TARGET octavo_binder_lib)
  add_executable(find_bench ${CMAKE_CURRENT_LIST_DIR}/find_bench.cpp)
  target_link_libraries(find_bench PRIVATE octavo_binder_lib octavo_shell ZLIB::ZLIB)
endif()
