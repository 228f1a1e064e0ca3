# The Debian packages a build needs, read from packages/PURPOSE.txt (one
# package a line, # starts a comment): the same lists ./workflow reads before
# CMake is installed. Missing ones are installed with apt-get when run as
# root; otherwise configuring stops with the one line that installs them.

# The packages of the purposes (build, run, tests, ...) in `out`.
function(vadrun_debian_packages out)
    set(packages "")
    foreach(purpose IN LISTS ARGN)
        file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/packages/${purpose}.txt lines)
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "#.*" "" line "${line}")
            string(STRIP "${line}" line)
            if(line)
                list(APPEND packages ${line})
            endif()
        endforeach()
    endforeach()
    set(${out} ${packages} PARENT_SCOPE)
endfunction()

function(vadrun_require_debian_packages)
    find_program(VADRUN_DPKG_QUERY dpkg-query)
    if(NOT VADRUN_DPKG_QUERY)
        return()  # not Debian: find_package reports what is missing
    endif()
    vadrun_debian_packages(packages ${ARGN})
    set(missing "")
    foreach(package IN LISTS packages)
        execute_process(
            COMMAND ${VADRUN_DPKG_QUERY} -W -f=\${db:Status-Status} ${package}
            OUTPUT_VARIABLE status ERROR_QUIET)
        # As in ./workflow: configured is there, pending triggers change no
        # file, and an unpacked or half-configured one is for apt to finish.
        if(NOT status MATCHES "^(installed|triggers-pending|triggers-awaited)$")
            list(APPEND missing ${package})
        endif()
    endforeach()
    if(NOT missing)
        return()
    endif()
    list(JOIN missing " " missing_text)
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT uid STREQUAL "0")
        # NOTICE prints the line as it is; an error's text would be wrapped.
        message(NOTICE "sudo apt-get install -y --no-install-recommends ${missing_text}")
        message(FATAL_ERROR "Missing Debian packages: the line above installs them.")
    endif()
    message(STATUS "Installing ${missing_text}")
    # Another apt (unattended upgrades on a desktop) may hold its locks: wait
    # up to 10 minutes for them rather than fail at once. The install waits
    # for dpkg's lock itself; update does not wait for the package lists'
    # lock, so it is tried again every 3 s while that is held.
    set(lock_wait -o DPkg::Lock::Timeout=600)
    foreach(try RANGE 200)
        execute_process(COMMAND apt-get ${lock_wait} update -q
                        RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
        if(result EQUAL 0 OR NOT errors MATCHES "Could not get lock")
            break()
        endif()
        execute_process(COMMAND sleep 3)
    endforeach()
    if(NOT result EQUAL 0)
        message(NOTICE "${errors}")
    endif()
    if(result EQUAL 0)
        execute_process(
            COMMAND env DEBIAN_FRONTEND=noninteractive
                    apt-get ${lock_wait} install -y -q --no-install-recommends ${missing}
            RESULT_VARIABLE result OUTPUT_QUIET)
    endif()
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "apt-get could not install: ${missing_text}")
    endif()
endfunction()
