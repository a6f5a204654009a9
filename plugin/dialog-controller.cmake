# The controller with its dialog and preferences file, the navigator and preview pipeline, the display
# colour transform and the final render.
target_sources(nimbrel_plugin_dialog PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/standardLook.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nimbrel_plugin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DoCompressor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/controllerSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/previewGeometry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/previewPipeline.cpp
    ${CMAKE_CURRENT_LIST_DIR}/displayTransform.cpp
    ${CMAKE_CURRENT_LIST_DIR}/finalRender.cpp)
target_link_libraries(nimbrel_plugin_dialog
    PUBLIC nimbrel_operators nimbrel_toolkit_widgets nimbrel_image nimbrel_image_utilities
           nimbrel_host_interface compat_json_spirit vigra::headers
    PRIVATE nimbrel_platform fltk::fltk OpenMP::OpenMP_CXX)
