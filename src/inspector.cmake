# quill_inspector: the inspector window's units that need no window toolkit.
add_library(quill_inspector STATIC
  u_FormInfoConfig.cpp
)
target_include_directories(quill_inspector PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quill_inspector PUBLIC quill_foundation PRIVATE quill_warnings)
