# libdeflate, for the fast CRC-32 of the tile values: quill::deflate, which brings the
# define QUILL_HAVE_LIBDEFLATE, when it is there (Debian's libdeflate-dev; it comes without
# CMake files of its own). Without it CRC32.cpp falls back to zlib's CRC-32.
find_path(QUILL_DEFLATE_INCLUDE_DIR libdeflate.h)
find_library(QUILL_DEFLATE_LIBRARY deflate)
if(QUILL_DEFLATE_INCLUDE_DIR AND QUILL_DEFLATE_LIBRARY)
  add_library(quill::deflate UNKNOWN IMPORTED)
  set_target_properties(quill::deflate PROPERTIES
    IMPORTED_LOCATION ${QUILL_DEFLATE_LIBRARY} INTERFACE_INCLUDE_DIRECTORIES ${QUILL_DEFLATE_INCLUDE_DIR}
    INTERFACE_COMPILE_DEFINITIONS QUILL_HAVE_LIBDEFLATE)
else()
  message(STATUS "libdeflate not found: CRC-32 by zlib")
endif()
