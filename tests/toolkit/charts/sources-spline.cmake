# The straight-line spline (no display).
list(APPEND tests_toolkit_charts_sources ${CMAKE_CURRENT_LIST_DIR}/TSpline1_test.cpp)
