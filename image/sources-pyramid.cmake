# Pyramid levels: geometry, walks, sparse copy and resampling.
target_sources(nimbrel_image PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PyramidPreviewImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PyramidPreviewImageIterator.cpp)
target_link_libraries(nimbrel_image PUBLIC vigra::headers)
