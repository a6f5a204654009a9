# The straight-line spline of the curve editor.
target_sources(nimbrel_toolkit_charts PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TSpline1.cpp)
