# Cross build of calculosVarios.pyd for 64-bit Windows with MinGW-w64:
#
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
#         -DPython2_INCLUDE_DIR=<Python27>/include -DPython2_IMPORT_LIBRARY=<Python27>/libs/python27.lib
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(_mingw_triplet x86_64-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")
