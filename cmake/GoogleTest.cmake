# GoogleTest for the C++ unit tests, optional.
#
# The system's GoogleTest when it fits this build (its package configuration
# refuses a library of another pointer size, as a 64-bit one is for a -m32
# build), else one built from its sources: Debian's googletest package ships
# them in /usr/src/googletest, and CALCULOSVARIOS_GTEST_SOURCE_DIR points
# elsewhere.  -DCALCULOSVARIOS_GTEST_FROM_SOURCE=ON builds from the sources
# even when the system's would do.  Without either, CALCULOSVARIOS_HAVE_GTEST
# is false and the unit tests are left out.

option(CALCULOSVARIOS_GTEST_FROM_SOURCE
       "Build GoogleTest from its sources rather than use the system's" OFF)
set(CALCULOSVARIOS_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH
    "GoogleTest's sources, built when the system's GoogleTest does not fit")

set(CALCULOSVARIOS_HAVE_GTEST FALSE)
if(NOT CALCULOSVARIOS_GTEST_FROM_SOURCE)
    find_package(GTest QUIET)
endif()

if(TARGET GTest::gtest_main)
    set(CALCULOSVARIOS_HAVE_GTEST TRUE)
    message(STATUS "GoogleTest: the system's (${GTest_DIR}${GTEST_LIBRARY})")
else()
    set(_gtest_sources "${CALCULOSVARIOS_GTEST_SOURCE_DIR}")
    # The package's top folder builds GoogleMock too; GoogleTest alone will do.
    if(EXISTS "${_gtest_sources}/googletest/CMakeLists.txt")
        set(_gtest_sources "${_gtest_sources}/googletest")
    endif()
    if(EXISTS "${_gtest_sources}/CMakeLists.txt")
        set(INSTALL_GTEST OFF CACHE BOOL "Install GoogleTest with this project" FORCE)
        set(BUILD_GMOCK OFF CACHE BOOL "Build GoogleMock" FORCE)
        # Its headers are system headers here as well: no warnings of theirs.
        add_subdirectory("${_gtest_sources}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
        foreach(_gtest_target IN ITEMS gtest gtest_main)
            get_target_property(_gtest_includes ${_gtest_target} INTERFACE_INCLUDE_DIRECTORIES)
            set_target_properties(${_gtest_target} PROPERTIES
                INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_gtest_includes}")
        endforeach()
        if(NOT TARGET GTest::gtest_main)
            add_library(GTest::gtest_main ALIAS gtest_main)
        endif()
        set(CALCULOSVARIOS_HAVE_GTEST TRUE)
        message(STATUS "GoogleTest: built from ${_gtest_sources}")
    endif()
endif()
