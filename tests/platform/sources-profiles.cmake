# The display profile and the profile folders.
target_sources(tests_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/displayProfile_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profileFolders_test.cpp)
target_link_libraries(tests_platform PRIVATE compat_lcms)

# The root window's profile needs an X display: an executable of its own, run under xvfb-run.
add_executable(tests_platform_display_profiles
    ${CMAKE_CURRENT_LIST_DIR}/displayProfileX11_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rootWindowProfile.cpp)
target_link_libraries(tests_platform_display_profiles PRIVATE
    nimbrel_platform compat_lcms X11::X11 GTest::gtest_main nimbrel_build_flags)
gtest_discover_tests(tests_platform_display_profiles PROPERTIES LABELS display DISCOVERY_TIMEOUT 60)
