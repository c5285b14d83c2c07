# The layers, enforced by the build.
#
# Every folder that holds targets has one line below: the folders its targets may link (and
# so include), besides its own. A target's link graph is checked against that line when the
# project is configured, and the compiler is shown only what the target links: each target
# gets an include view of its own, a folder in the build tree that holds links to its own
# folder and to the folders of the targets it links (directly, and through their public
# links), and nothing else. No target has the source root as an include folder, so an
# include of a folder the target does not link fails to compile.
#
# PORTABLE folders are plain C++: no Qt (they link none) and no calls of the OS, which
# tests/layering/check_includes.sh checks as part of the build, reading the table written
# to ${CMAKE_BINARY_DIR}/layers.txt.

# trq_layer(folder [PORTABLE] [USES folder...])
function(trq_layer folder)
    cmake_parse_arguments(L "PORTABLE" "" "USES" ${ARGN})
    set_property(GLOBAL APPEND PROPERTY TRQ_LAYER_FOLDERS ${folder})
    set_property(GLOBAL PROPERTY TRQ_LAYER_USES_${folder} "${L_USES}")
    set_property(GLOBAL PROPERTY TRQ_LAYER_PORTABLE_${folder} ${L_PORTABLE})
endfunction()

trq_layer(base     PORTABLE)
trq_layer(settings PORTABLE USES base)
trq_layer(macros   PORTABLE USES base)
trq_layer(device   PORTABLE USES base settings macros)
trq_layer(driver   PORTABLE USES base settings macros device)
trq_layer(skin     PORTABLE USES base settings macros)
trq_layer(skin/ui           USES base settings macros skin)
trq_layer(platform          USES base settings macros device)
trq_layer(session  PORTABLE USES base settings macros device driver platform)
trq_layer(app               USES base settings macros device driver skin skin/ui platform
                                 session)
trq_layer(cli      PORTABLE USES base settings macros device driver platform session)
trq_layer(tools             USES base settings macros skin skin/ui)
trq_layer(tests             USES base settings macros device driver skin skin/ui platform
                                 session app cli tools)
trq_layer(bench             USES base settings macros device driver skin skin/ui platform
                                 session app cli tools)

# Whether the path `path` is `folder` or lies inside it (both relative, or both absolute).
function(_trq_in_folder path folder out)
    string(FIND "${path}/" "${folder}/" at)
    if(at EQUAL 0)
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# The layer folder `path` (relative to the source root) belongs to: the longest listed folder
# it lies in; empty when none.
function(_trq_layer_of path out)
    get_property(folders GLOBAL PROPERTY TRQ_LAYER_FOLDERS)
    set(best "")
    foreach(folder IN LISTS folders)
        string(LENGTH "${folder}" length)
        string(LENGTH "${best}" best_length)
        _trq_in_folder("${path}" "${folder}" inside)
        if(inside AND length GREATER best_length)
            set(best ${folder})
        endif()
    endforeach()
    set(${out} "${best}" PARENT_SCOPE)
endfunction()

function(_trq_collect_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        _trq_collect_targets(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The project's targets named by a list of link items; other items (Qt, system libraries,
# CMake's markers for links made in another folder) are left out. `public_only` drops the
# items of $<LINK_ONLY:...>, the private links of a static library.
function(_trq_project_links items public_only out)
    set(found "")
    foreach(item IN LISTS items)
        if(item MATCHES "^\\$<LINK_ONLY:(.*)>$")
            if(public_only)
                continue()
            endif()
            set(item ${CMAKE_MATCH_1})
        endif()
        if(NOT TARGET "${item}")
            continue()
        endif()
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
            set(item ${aliased})
        endif()
        get_target_property(imported ${item} IMPORTED)
        if(NOT imported AND item IN_LIST TRQ_ALL_TARGETS)
            list(APPEND found ${item})
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# The project's targets whose headers `target` compiles against: those it links, and
# through them every target they link publicly.
function(_trq_used_targets target out)
    get_target_property(direct ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    set(items "")
    foreach(list IN ITEMS direct interface)
        if(${list})
            list(APPEND items ${${list}})
        endif()
    endforeach()
    _trq_project_links("${items}" FALSE todo)
    set(seen "")
    while(todo)
        list(POP_FRONT todo next)
        if(next IN_LIST seen OR next STREQUAL target)
            continue()
        endif()
        list(APPEND seen ${next})
        get_target_property(links ${next} INTERFACE_LINK_LIBRARIES)
        if(links)
            _trq_project_links("${links}" TRUE more)
            list(APPEND todo ${more})
        endif()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Makes `dest` show the source folder `rel`, leaving out the layer folders in `hidden` that
# lie inside it: a link to the whole folder where nothing is to be left out, otherwise a
# folder of links to its entries.
function(_trq_view_folder rel dest hidden)
    set(inside "")
    foreach(h IN LISTS hidden)
        _trq_in_folder("${h}" "${rel}" within)
        if(within AND NOT h STREQUAL rel AND IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${h})
            list(APPEND inside ${h})
        endif()
    endforeach()
    if(NOT inside)
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${rel} ${dest} SYMBOLIC)
        return()
    endif()
    file(MAKE_DIRECTORY ${dest})
    # A file added to the folder later must appear in the view: the build configures anew.
    file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${rel}/*)
    foreach(entry IN LISTS entries)
        get_filename_component(name ${entry} NAME)
        if("${rel}/${name}" IN_LIST inside)
            continue()
        endif()
        _trq_view_folder(${rel}/${name} ${dest}/${name} "${inside}")
    endforeach()
endfunction()

# Checks every target against the table and gives it its include view. Call once, after
# every target is defined.
function(trq_enforce_layers)
    get_property(folders GLOBAL PROPERTY TRQ_LAYER_FOLDERS)
    _trq_collect_targets(${PROJECT_SOURCE_DIR} all)
    set(TRQ_ALL_TARGETS ${all})
    set(views ${CMAKE_BINARY_DIR}/include-views)
    file(REMOVE_RECURSE ${views})
    set(compiled "")

    foreach(target IN LISTS all)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE|INTERFACE_LIBRARY)$")
            continue()
        endif()
        get_target_property(source_dir ${target} SOURCE_DIR)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${source_dir})
        _trq_layer_of("${rel}" folder)
        if(NOT folder)
            message(FATAL_ERROR "${target} is defined in ${rel}/, a folder cmake/Layers.cmake "
                                "does not list: add the folder with the folders it may use")
        endif()

        foreach(property IN ITEMS INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
            get_target_property(dirs ${target} ${property})
            foreach(dir IN LISTS dirs)
                # Generated files of the build tree may be included; the sources may not.
                string(FIND "${dir}" "${PROJECT_SOURCE_DIR}" in_sources)
                string(FIND "${dir}" "${CMAKE_BINARY_DIR}" in_build)
                if(in_sources GREATER_EQUAL 0 AND in_build EQUAL -1)
                    message(FATAL_ERROR "${target} (${rel}/) adds ${dir} as an include folder; "
                        "each target sees the sources through its include view only "
                        "(cmake/Layers.cmake): drop that target_include_directories()")
                endif()
            endforeach()
        endforeach()

        get_property(uses GLOBAL PROPERTY TRQ_LAYER_USES_${folder})
        _trq_used_targets(${target} used)
        set(visible ${folder})
        foreach(dep IN LISTS used)
            get_target_property(dep_dir ${dep} SOURCE_DIR)
            file(RELATIVE_PATH dep_rel ${PROJECT_SOURCE_DIR} ${dep_dir})
            _trq_layer_of("${dep_rel}" dep_folder)
            if(NOT dep_folder STREQUAL folder AND NOT dep_folder IN_LIST uses)
                string(REPLACE ";" ", " allowed "${uses}")
                message(FATAL_ERROR "${target} (${folder}/) links ${dep} (${dep_folder}/), "
                    "but ${folder}/ may use only: ${allowed} (cmake/Layers.cmake)")
            endif()
            list(APPEND visible ${dep_folder})
        endforeach()
        list(REMOVE_DUPLICATES visible)
        if(type STREQUAL "INTERFACE_LIBRARY")
            continue()
        endif()

        # A folder inside a visible one is shown with it only when it is visible itself.
        set(hidden ${folders})
        list(REMOVE_ITEM hidden ${visible})
        set(view ${views}/${target})
        file(MAKE_DIRECTORY ${view})
        foreach(v IN LISTS visible)
            set(covered FALSE)
            foreach(other IN LISTS visible)
                _trq_in_folder("${v}" "${other}" within)
                if(within AND NOT v STREQUAL other)
                    set(covered TRUE)
                endif()
            endforeach()
            if(NOT covered)
                get_filename_component(parent ${view}/${v} DIRECTORY)
                file(MAKE_DIRECTORY ${parent})
                _trq_view_folder(${v} ${view}/${v} "${hidden}")
            endif()
        endforeach()
        target_include_directories(${target} PRIVATE ${view})
        list(APPEND compiled ${target})
    endforeach()

    # The table for the include check (one line a folder: name, portable or not, uses).
    set(table "")
    foreach(folder IN LISTS folders)
        get_property(uses GLOBAL PROPERTY TRQ_LAYER_USES_${folder})
        get_property(portable GLOBAL PROPERTY TRQ_LAYER_PORTABLE_${folder})
        if(portable)
            set(portable portable)
        else()
            set(portable any)
        endif()
        string(REPLACE ";" " " uses "${uses}")
        string(APPEND table "${folder} ${portable} ${uses}\n")
    endforeach()
    # Written only when it changes, so that configuring again does not rerun the check.
    set(table_file ${CMAKE_BINARY_DIR}/layers.txt)
    file(CONFIGURE OUTPUT ${table_file} CONTENT "${table}")

    # The include check runs in every build in which a source changed.
    set(sources "")
    foreach(folder IN LISTS folders)
        if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${folder})
            file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h
                 ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
            list(APPEND sources ${found})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES sources)
    set(script ${PROJECT_SOURCE_DIR}/tests/layering/check_includes.sh)
    set(stamp ${CMAKE_BINARY_DIR}/layering.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND bash ${script} ${PROJECT_SOURCE_DIR} ${table_file} ${stamp}
        DEPENDS ${script} ${table_file} ${sources}
        COMMENT "Checking every include against the layers"
        VERBATIM)
    add_custom_target(layering_check ALL DEPENDS ${stamp})
    # First, so that a wrong include is named with its rule before the compiler stumbles
    # over it ("No such file").
    foreach(target IN LISTS compiled)
        add_dependencies(${target} layering_check)
    endforeach()
endfunction()
