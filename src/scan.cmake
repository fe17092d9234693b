# quill_scan: tile file naming, the file-size and info helpers, the file-name iterator
# chain, the natural order, the file list's cell texts and the cache scan.
add_library(quill_scan STATIC
  u_Tools.cpp
  u_BerkeleyDBTools.cpp
  u_FileNameIteratorHelper.cpp
  ExplorerSort.cpp
  u_FileListCells.cpp
  u_CacheScan.cpp
)
target_include_directories(quill_scan PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quill_scan PUBLIC quill_foundation PRIVATE quill_warnings)
