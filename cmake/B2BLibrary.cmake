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
