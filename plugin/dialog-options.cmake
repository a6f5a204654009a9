# The document options panel: the input profile choice and the panorama, zenith and nadir switches.
target_sources(nimbrel_plugin_dialog PRIVATE ${CMAKE_CURRENT_LIST_DIR}/OrvPSImageUI.cpp)
target_link_libraries(nimbrel_plugin_dialog PUBLIC nimbrel_toolkit_fltk PkgConfig::SIGCXX
                      PRIVATE nimbrel_image compat_lcms Intl::Intl)
