# Each dependency is found once here and used as a target everywhere.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenMP REQUIRED COMPONENTS CXX)
find_package(Freetype REQUIRED)
find_package(Intl REQUIRED)
# gettext's tools: the message template (xgettext), the compiled catalogues (msgfmt), the completeness check (msgcmp).
find_program(XGETTEXT_EXECUTABLE xgettext REQUIRED)
find_program(MSGFMT_EXECUTABLE msgfmt REQUIRED)
find_program(MSGCMP_EXECUTABLE msgcmp REQUIRED)
find_package(Boost REQUIRED)
find_package(X11 REQUIRED)
find_package(TIFF REQUIRED)
find_package(GTest)
find_package(benchmark QUIET)

pkg_check_modules(SIGCXX REQUIRED IMPORTED_TARGET sigc++-2.0)
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)

# Debian's FLTK CMake package needs fluid and every X11 -dev package to configure; link the library directly.
find_library(FLTK_LIBRARY fltk REQUIRED)
find_library(FLTK_IMAGES_LIBRARY fltk_images REQUIRED)
find_path(FLTK_INCLUDE_DIR FL/Fl.H REQUIRED)
add_library(fltk::fltk UNKNOWN IMPORTED)
set_target_properties(fltk::fltk PROPERTIES IMPORTED_LOCATION "${FLTK_LIBRARY}"
                      INTERFACE_INCLUDE_DIRECTORIES "${FLTK_INCLUDE_DIR}")
target_link_libraries(fltk::fltk INTERFACE X11::X11 X11::Xext X11::Xft X11::Xrender X11::Xinerama
                      X11::Xfixes X11::Xcursor Threads::Threads ${CMAKE_DL_LIBS})
add_library(fltk::images UNKNOWN IMPORTED)
set_target_properties(fltk::images PROPERTIES IMPORTED_LOCATION "${FLTK_IMAGES_LIBRARY}")
target_link_libraries(fltk::images INTERFACE fltk::fltk)

# vigra ships neither a CMake nor a pkg-config file.
find_path(VIGRA_INCLUDE_DIR vigra/basicimage.hxx REQUIRED)
add_library(vigra::headers INTERFACE IMPORTED)
set_target_properties(vigra::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${VIGRA_INCLUDE_DIR}")
find_library(VIGRA_IMPEX_LIBRARY vigraimpex REQUIRED)
add_library(vigra::impex UNKNOWN IMPORTED)
set_target_properties(vigra::impex PROPERTIES IMPORTED_LOCATION "${VIGRA_IMPEX_LIBRARY}")
target_link_libraries(vigra::impex INTERFACE vigra::headers)

find_path(RAPIDJSON_INCLUDE_DIR rapidjson/reader.h REQUIRED)
add_library(rapidjson::headers INTERFACE IMPORTED)
set_target_properties(rapidjson::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${RAPIDJSON_INCLUDE_DIR}")

# The chart font shipped in the bundle under the name the chart text engine looks for.
find_file(NIMBREL_CHART_FONT LiberationSans-Regular.ttf PATHS /usr/share/fonts/truetype/liberation NO_DEFAULT_PATH)
