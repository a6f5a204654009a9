# Processor count, program start without a shell, and the folders the utilities build on.
target_sources(nimbrel_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/processes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/processorCount.cpp
    ${CMAKE_CURRENT_LIST_DIR}/systemPaths.cpp)
target_link_libraries(nimbrel_platform PRIVATE fltk::fltk Threads::Threads ${CMAKE_DL_LIBS})
