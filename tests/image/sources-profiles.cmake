# Colour profiles: the profile list, the input tone curves of a transform, built-in profiles.
target_sources(tests_image PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ProfilesPaths_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/iccProfiles_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/inputGamma_test.cpp)
