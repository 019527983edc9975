# The binder's benchmark: a full book bound by octavo-bind (stored share,
# time, peak memory), and the stored size of free English prose.
find_package(ZLIB)
if(ZLIB_FOUND AND TARGET octavo-bind)
  add_executable(bind_bench ${CMAKE_CURRENT_LIST_DIR}/bind_bench.cpp)
  target_link_libraries(bind_bench PRIVATE octavo_binder_lib ZLIB::ZLIB)
  target_compile_definitions(bind_bench PRIVATE OCTAVO_BIND_PATH="$<TARGET_FILE:octavo-bind>")
  add_dependencies(bind_bench octavo-bind)
endif()
