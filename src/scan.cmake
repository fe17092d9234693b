# quill_scan: tile file naming, the file-size and info helpers and the cache scan.
add_library(quill_scan INTERFACE)
target_include_directories(quill_scan INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quill_scan INTERFACE quill_foundation)
