# quill_verifycache: the verify store over SQLite and the verify cache front.
add_library(quill_verifycache STATIC
  ${CMAKE_CURRENT_LIST_DIR}/u_BerkeleyDBVerifyCacheImplDirect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/u_BerkeleyDBVerifyCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/u_FileInfoGroups.cpp
)
target_include_directories(quill_verifycache PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quill_verifycache PUBLIC quill_scan quill_sqlite PRIVATE quill_warnings)
