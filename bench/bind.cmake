# The binder's benchmark: stored size on free English prose and the time to
# bind a full book.
find_package(ZLIB)
if(ZLIB_FOUND)
  add_executable(bind_bench ${CMAKE_CURRENT_LIST_DIR}/bind_bench.cpp)
  target_link_libraries(bind_bench PRIVATE octavo_binder_lib ZLIB::ZLIB)
endif()
