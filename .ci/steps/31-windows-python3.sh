#!/usr/bin/env bash
# 30-windows.sh for the Windows CPython 3.14 builds of ../shared/python3,
# 32- and 64-bit (build-win32-py314/, build-win64-py314/): warning-free,
# exporting PyInit_calculosVarios alone, needing only python314.dll and
# Windows' own DLLs, cmake/windows/python314.def naming only what it imports.
CALCULOSVARIOS_WINDOWS_PYTHON=3.14 exec bash "$(dirname "$0")/30-windows.sh"
