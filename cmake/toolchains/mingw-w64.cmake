# What both MinGW-w64 toolchain files share; they set _mingw_triplet first.
# Debian's g++-mingw-w64-i686, g++-mingw-w64-x86-64 and binutils-mingw-w64 (or
# any MinGW-w64 cross compiler with these names on PATH).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER "${_mingw_triplet}-gcc")
set(CMAKE_CXX_COMPILER "${_mingw_triplet}-g++")
set(CMAKE_RC_COMPILER "${_mingw_triplet}-windres")

# Libraries and headers from the target's tree only; programs from the host.
set(CMAKE_FIND_ROOT_PATH "/usr/${_mingw_triplet}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A Windows python.exe does not run here: give its include folder (with the
# Windows pyconfig.h) and its import library instead, as
# -DPython2_INCLUDE_DIR=... -DPython2_IMPORT_LIBRARY=... (see FindPython27.cmake).
