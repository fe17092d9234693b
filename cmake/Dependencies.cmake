# The system libraries the build uses, found once (Debian 12 packages). libdeflate
# (cmake/Deflate.cmake) and libdb come without CMake files of their own and get an
# imported target each.
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SQLite3 REQUIRED)
# The option reader's command-line library (Debian's libcli11-dev, header only).
find_package(CLI11 REQUIRED)

# The image libraries of the tile content checks: libpng, libjpeg-turbo, giflib, and
# libwebp, which comes with a pkg-config file only.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF 5 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)

include(${CMAKE_CURRENT_LIST_DIR}/Deflate.cmake)

find_path(QUILL_DB_INCLUDE_DIR db.h REQUIRED)
find_library(QUILL_DB_LIBRARY NAMES db-5.3 db REQUIRED)
add_library(quill::db UNKNOWN IMPORTED)
set_target_properties(quill::db PROPERTIES
  IMPORTED_LOCATION ${QUILL_DB_LIBRARY} INTERFACE_INCLUDE_DIRECTORIES ${QUILL_DB_INCLUDE_DIR})

if(QUILL_BUILD_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
endif()

# The export tests make real PNG and JPEG tiles (libpng-dev, libjpeg62-turbo-dev).
if(QUILL_BUILD_TESTS)
  find_package(PNG REQUIRED)
  find_package(JPEG REQUIRED)
endif()
