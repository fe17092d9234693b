# The Windows build, cross-built with cmake/Toolchain-mingw-w64.cmake
# (scripts/build-windows.sh): quillscrub.exe in the build folder and the libraries it
# links, lib/platform, lib/cli and lib/tileformat, each with the sources quillscrub uses.
# The other programs need libdb, SQLite and Qt for Windows, which are not at hand.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

find_package(Threads REQUIRED)
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/Deflate.cmake)

# CLI11 is header only and the same on every system: its headers are taken from this
# machine's through a folder that holds them alone, as the whole of /usr/include would
# hide the cross compiler's own headers.
find_path(QUILL_CLI11_INCLUDE_DIR CLI/CLI.hpp NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(QUILL_CLI11_ONLY ${CMAKE_BINARY_DIR}/cli11)
file(MAKE_DIRECTORY ${QUILL_CLI11_ONLY})
file(CREATE_LINK ${QUILL_CLI11_INCLUDE_DIR}/CLI ${QUILL_CLI11_ONLY}/CLI SYMBOLIC)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${QUILL_CLI11_ONLY})

add_subdirectory(lib/platform)
add_subdirectory(lib/cli)
add_subdirectory(lib/tileformat)
add_subdirectory(apps/quillscrub)

# The zip that scripts/package.sh makes with CPack: quillscrub-VERSION-win64.zip, holding
# a folder of that name with quillscrub.exe and README.txt (Windows line ends).
install(TARGETS quillscrub RUNTIME DESTINATION .)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/dist/windows/README.txt.in
               ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quillscrub)
set(CPACK_PACKAGE_FILE_NAME quillscrub-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
