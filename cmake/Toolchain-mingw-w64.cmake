# Cross-building for 64-bit Windows with Debian's mingw-w64, the POSIX-threads variant
# (g++-mingw-w64-x86-64-posix, libz-mingw-w64-dev): scripts/build-windows.sh configures
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/Toolchain-mingw-w64.cmake ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUILL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILL_MINGW_TRIPLE}-windres)

# Libraries and headers come from the Windows root only; programs run here.
set(CMAKE_FIND_ROOT_PATH /usr/${QUILL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One executable that needs no DLL beside it: the C++ and GCC runtimes and winpthreads
# are linked in; only the system's DLLs remain.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
