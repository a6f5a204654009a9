# Pyramid levels: geometry, walks, sparse copy and resampling.
target_sources(tests_image PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PyramidPreviewImage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PyramidPreviewImageInterpolate_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PyramidPreviewImageIterator_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PyramidPreviewImageProperty_test.cpp)
