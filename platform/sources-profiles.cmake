# The display profile and the profile folders: the colour manager's services on Linux.
target_sources(nimbrel_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/displayProfile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profileEnvironment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profileFolders.cpp)
target_link_libraries(nimbrel_platform PRIVATE PkgConfig::LCMS2 X11::X11)
