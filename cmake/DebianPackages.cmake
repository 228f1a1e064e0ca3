# Installs the Debian packages a build needs when they are missing: with
# apt-get when run as root, otherwise it stops and names the command to run.
function(vadrun_require_debian_packages)
    find_program(VADRUN_DPKG_QUERY dpkg-query)
    if(NOT VADRUN_DPKG_QUERY)
        return()  # not Debian: find_package reports what is missing
    endif()
    set(missing "")
    foreach(package IN LISTS ARGN)
        execute_process(
            COMMAND ${VADRUN_DPKG_QUERY} -W -f=\${db:Status-Status} ${package}
            OUTPUT_VARIABLE status ERROR_QUIET)
        if(NOT status STREQUAL "installed")
            list(APPEND missing ${package})
        endif()
    endforeach()
    if(NOT missing)
        return()
    endif()
    list(JOIN missing " " missing_text)
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT uid STREQUAL "0")
        message(FATAL_ERROR "Missing packages; run: sudo apt-get install -y ${missing_text}")
    endif()
    message(STATUS "Installing ${missing_text}")
    execute_process(COMMAND apt-get update -q RESULT_VARIABLE result OUTPUT_QUIET)
    if(result EQUAL 0)
        execute_process(
            COMMAND env DEBIAN_FRONTEND=noninteractive
                    apt-get install -y -q --no-install-recommends ${missing}
            RESULT_VARIABLE result OUTPUT_QUIET)
    endif()
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "apt-get could not install: ${missing_text}")
    endif()
endfunction()
