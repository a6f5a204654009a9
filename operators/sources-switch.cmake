# The operator switch: the tab row over the three operator panels, the controller's entry to them.
target_sources(nimbrel_operators PRIVATE ${CMAKE_CURRENT_LIST_DIR}/NimbrelUI.cpp)
target_link_libraries(nimbrel_operators PUBLIC nimbrel_toolkit_fltk nimbrel_toolkit_widgets nimbrel_image
                      compat_json_spirit vigra::headers PRIVATE fltk::fltk Intl::Intl)
