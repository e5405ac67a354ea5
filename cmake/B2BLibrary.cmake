# b2b_add_library(<name> SOURCES <files...>)
#
# A static library whose headers only the targets that link it can see.
# Every header of the library is linked into
# <build>/include/<name>/<its path from the project root>, and that folder is
# the library's one public include path, so sources keep including
# "data/connection.h" while an include of a library the target does not link
# (a wrong-way include, say the data layer reaching into the shell) fails to
# build.
function(b2b_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    set(stage ${CMAKE_BINARY_DIR}/include/${name})
    file(REMOVE_RECURSE ${stage})
    foreach(source IN LISTS ARG_SOURCES)
        if(source MATCHES "\\.h$")
            get_filename_component(absolute ${source} ABSOLUTE)
            file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${absolute})
            get_filename_component(folder ${stage}/${relative} DIRECTORY)
            file(MAKE_DIRECTORY ${folder})
            file(CREATE_LINK ${absolute} ${stage}/${relative} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${name} PUBLIC ${stage})
endfunction()

# Test programs and benchmarks see the libraries they link, and the shared
# fixtures under tests/ and bench/.
function(b2b_stage_folder folder)
    set(stage ${CMAKE_BINARY_DIR}/include/${folder})
    if(NOT EXISTS ${stage}/${folder})
        file(MAKE_DIRECTORY ${stage})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${stage}/${folder} SYMBOLIC)
    endif()
endfunction()

# b2b_add_plugin(<name> SOURCES <files...> LIBS <targets...>)
#
# A library the program loads the first time it needs it
# (core/plugins/pluginlibrary.h), so that the shared libraries it brings are
# not loaded at every start. It is built beside the programs in <build>/bin,
# copied beside the test programs when there are tests, and installed in
# the package's plugin folder. It exports its factory and nothing else: the
# static libraries it links stay hidden inside it.
function(b2b_add_plugin name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    if(NOT MSVC)
        target_link_options(${name} PRIVATE LINKER:--exclude-libs,ALL LINKER:--as-needed)
    endif()
    set_target_properties(${name} PROPERTIES
        PREFIX ""
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    if(B2B_BUILD_TESTS)
        add_custom_command(TARGET ${name} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests
            COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${name}>
                    ${CMAKE_BINARY_DIR}/tests/
            VERBATIM)
    endif()
    install(TARGETS ${name} LIBRARY DESTINATION ${B2B_INSTALL_PLUGINDIR} COMPONENT client)
endfunction()
