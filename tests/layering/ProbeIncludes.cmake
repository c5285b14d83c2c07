# Compiles one-line files with the flags the build gives a target's sources, to show that
# the include views let each target see what it links and nothing else.
#   cmake -DBUILD=<build folder> -DSOURCE=<source root> -P ProbeIncludes.cmake

# (a source of the target, an include, whether it must compile)
set(cases
    "skin/HitTest.cpp|settings/DeviceSettings.h|yes"
    "skin/HitTest.cpp|device/DeviceLink.h|no"
    "skin/HitTest.cpp|driver/MouseDriver.h|no"
    "skin/HitTest.cpp|skin/ui/SkinPictures.h|no"
    "skin/ui/SkinPictures.cpp|skin/HitTest.h|yes"
    "platform/MouseTransport.cpp|device/DeviceLink.h|yes"
    # platform/ may use driver/, but this target does not link it.
    "platform/MouseTransport.cpp|driver/MouseDriver.h|no"
    "platform/MouseTransport.cpp|skin/HitTest.h|no"
    "tools/MakeShippedData.cpp|device/DeviceLink.h|no"
    "bench/FilesBench.cpp|device/DeviceLink.h|no")

file(READ ${BUILD}/compile_commands.json commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(probe ${BUILD}/layering-probe/probe.cpp)
set(failures 0)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 source)
    list(GET case 1 include)
    list(GET case 2 expected)

    set(command "")
    foreach(i RANGE ${last})
        string(JSON file GET "${commands}" ${i} file)
        if(file STREQUAL "${SOURCE}/${source}")
            string(JSON command GET "${commands}" ${i} command)
            break()
        endif()
    endforeach()
    if(NOT command AND source MATCHES "^bench/")
        # The sanitizer builds leave the benchmarks out.
        message(STATUS "${source}: not built here")
        continue()
    endif()
    if(NOT command)
        message(SEND_ERROR "no compile command for ${source}")
        math(EXPR failures "${failures} + 1")
        continue()
    endif()

    file(WRITE ${probe} "#include \"${include}\"\n")
    string(REGEX REPLACE " -o [^ ]+" "" command "${command}")
    string(REGEX REPLACE " -c [^ ]+" " -fsyntax-only ${probe}" command "${command}")
    separate_arguments(argv UNIX_COMMAND "${command}")
    execute_process(COMMAND ${argv} WORKING_DIRECTORY ${BUILD} RESULT_VARIABLE status
                    OUTPUT_QUIET ERROR_VARIABLE errors)
    if(status EQUAL 0)
        set(compiled yes)
    else()
        set(compiled no)
    endif()
    if(NOT compiled STREQUAL expected)
        message(SEND_ERROR "${source}'s target including \"${include}\": compiled ${compiled}, "
                           "expected ${expected}\n${errors}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} include view(s) wrong")
endif()
message(STATUS "include views: each target sees what it links, and nothing else")
