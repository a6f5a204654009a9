# The progress window of the final render and its private timer list.
target_sources(nimbrel_toolkit_widgets PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ProgressWindow.cpp)
target_link_libraries(nimbrel_toolkit_widgets PUBLIC PkgConfig::SIGCXX PRIVATE fltk::fltk Intl::Intl)
