# The chart bridge: the text engine, the FLTK back end, the application object and the pad widget.
target_sources(nimbrel_toolkit_charts PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Fl_TApplication.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Fl_TPad.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TFreeType.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TGFltk.cpp)
target_link_libraries(nimbrel_toolkit_charts PUBLIC nimbrel_toolkit_fltk Freetype::Freetype
                      PRIVATE nimbrel_image)

# The chart font in the bundle's fonts folder, under the name the text engine looks for.
if(NIMBREL_CHART_FONT)
    configure_file("${NIMBREL_CHART_FONT}"
                   "${CMAKE_BINARY_DIR}/Nimbrel.plugin/Contents/Resources/fonts/Helvetica.dfont" COPYONLY)
else()
    message(WARNING "LiberationSans-Regular.ttf not found (Debian package fonts-liberation): charts without text")
endif()
