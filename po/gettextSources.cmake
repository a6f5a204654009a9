# The sources whose gettext texts make up the catalogue template: the C++ files of every source folder,
# as paths relative to the source root, sorted. Used at configure time and by the catalogue check.
function(nimbrel_gettext_sources result sourceDir folders)
    set(files)
    foreach(folder IN LISTS folders)
        file(GLOB found RELATIVE "${sourceDir}" "${sourceDir}/${folder}/*.cpp" "${sourceDir}/${folder}/*.h")
        list(APPEND files ${found})
    endforeach()
    list(REMOVE_DUPLICATES files)
    list(SORT files)
    set(${result} "${files}" PARENT_SCOPE)
endfunction()

# The options of every template extraction: the keywords the code translates with.
set(NIMBREL_XGETTEXT_OPTIONS --language=C++ --from-code=UTF-8 --keyword=_ --keyword=N_ --sort-output
    --no-wrap --force-po --package-name=Nimbrel)
