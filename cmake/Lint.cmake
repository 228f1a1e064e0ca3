# The lint build: clang-tidy (rules in .clang-tidy) on every file compiled,
# and cppcheck over the same compile database; either fails the build.
find_program(VADRUN_CLANG_TIDY NAMES clang-tidy clang-tidy-14 REQUIRED)
find_program(VADRUN_CPPCHECK cppcheck REQUIRED)

set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_CXX_CLANG_TIDY ${VADRUN_CLANG_TIDY} --quiet)

# Left out of cppcheck's style checks, each for a reason:
# useStlAlgorithm: a plain loop over a small table reads as well as the
#   algorithm it names; clang-tidy's readability-use-anyofallof asks for the
#   algorithm where it says more.
# unusedStructMember in tests: parameterised tests read their case tables
#   through GoogleTest's GetParam(), which cppcheck does not follow.
# passedByValue in the tests' scene model: its vector algebra takes the
#   24-byte Vec3 by value throughout, as maths code does.
add_custom_target(cppcheck ALL
    COMMAND ${VADRUN_CPPCHECK}
            --project=${CMAKE_BINARY_DIR}/compile_commands.json
            -i${PROJECT_SOURCE_DIR}/build
            --enable=warning,style,performance,portability
            --library=googletest --std=c++17
            --suppress=useStlAlgorithm
            --suppress=unusedStructMember:${PROJECT_SOURCE_DIR}/tests/*
            --suppress=passedByValue:${PROJECT_SOURCE_DIR}/tests/support/scene_model.cpp
            --error-exitcode=1 --inline-suppr --quiet
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "cppcheck over the project's sources"
    VERBATIM)
