# quill_sqlite: the SQLite access layer over the system's SQLite (dladdr for the module path).
find_package(SQLite3 REQUIRED)
add_library(quill_sqlite STATIC ${CMAKE_CURRENT_LIST_DIR}/SQLite3Handler.cpp)
target_include_directories(quill_sqlite PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quill_sqlite PUBLIC quill_foundation SQLite::SQLite3 ${CMAKE_DL_LIBS}
                      PRIVATE quill_warnings)
