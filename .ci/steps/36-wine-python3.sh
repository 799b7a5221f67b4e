#!/usr/bin/env bash
# 35-wine.sh for the Windows CPython 3.14 builds of ../shared/python3, 32- and
# 64-bit: the module and the Windows shims cross-built against each one's own
# include\ and libs\ (build-wine32-py314/, build-wine64-py314/), and the
# Python suite run inside each under Wine, in a prefix that reports Windows 10.
CALCULOSVARIOS_WINE_PYTHON=3.14 exec bash "$(dirname "$0")/35-wine.sh"
