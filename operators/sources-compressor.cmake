# The Compressor operator: gradient-domain compression (the arithmetic, free of widgets), its panel and
# the icons of its curve frames.
target_sources(nimbrel_operators PRIVATE ${CMAKE_CURRENT_LIST_DIR}/compressorMapping.cpp
               ${CMAKE_CURRENT_LIST_DIR}/compressorMappingUI.cpp
               ${CMAKE_CURRENT_LIST_DIR}/compressorIcons.cpp)
target_link_libraries(nimbrel_operators PUBLIC nimbrel_operators_solvers nimbrel_toolkit_widgets nimbrel_image
                      compat_root compat_json_spirit vigra::headers PRIVATE fltk::fltk Intl::Intl)
