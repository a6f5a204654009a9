# Value controls: the input slider, the collapse button and the curve controls.
target_sources(nimbrel_toolkit_widgets PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Orv_Input_Slider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvCollapseButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvCurvePointLinkage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvHistogramAxisScaling.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvRadioPairRow.cpp)
target_link_libraries(nimbrel_toolkit_widgets PRIVATE Intl::Intl)
