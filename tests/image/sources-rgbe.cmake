# The RGBE image: ranges for every orientation, thumbnails, copies and histograms.
target_sources(tests_image PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Histogram_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvBasicImage_test.cpp)
