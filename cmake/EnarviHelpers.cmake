# Sanitiser flags for the directory that calls this (the program's libraries and its tests).
macro(enarvi_use_sanitizers)
    if(ENARVI_SANITIZE_ADDRESS)
        add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
        add_link_options(-fsanitize=address,undefined)
    endif()
    if(ENARVI_SANITIZE_THREAD)
        add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
        add_link_options(-fsanitize=thread)
    endif()
    if(ENARVI_FUZZ)
        add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
        add_link_options(-fsanitize=address,undefined)
    endif()
endmacro()

# enarvi_add_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
function(enarvi_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# enarvi_add_test(<name> LABEL unit|gui|e2e [THREADS] SOURCES ... LIBS ... [TIMEOUT s])
# THREADS marks tests of code that hands work between threads: `make test` runs them under ThreadSanitizer.
# unit tests get a core application, gui and e2e tests a widgets application ready for Qt WebEngine.
# GUI and end-to-end tests need a display; `make test` runs ctest under xvfb-run.
function(enarvi_add_test name)
    cmake_parse_arguments(ARG "THREADS;ACCESSIBILITY;SPEECH" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    set(labels ${ARG_LABEL})
    if(ARG_THREADS)
        list(APPEND labels threads)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_LABEL STREQUAL "unit")
        set(test_main enarvi_testmain_core)
    else()
        set(test_main enarvi_testmain_gui)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${test_main} enarvi_testsupport GTest::gtest)
    # Each test in a folder of its own: what a program keeps in its working directory (the browser
    # engine's cache) is never shared by two tests running at once.
    set(run_folder ${CMAKE_CURRENT_BINARY_DIR}/${name}.run)
    file(MAKE_DIRECTORY ${run_folder})
    # Tests of what screen readers meet run in an accessibility session of their own, and tests of
    # reading aloud with a speech engine of their own.
    set(session)
    if(NOT WIN32)
        if(ARG_ACCESSIBILITY)
            list(APPEND session ${PROJECT_SOURCE_DIR}/scripts/accessibility-session)
        endif()
        if(ARG_SPEECH)
            list(APPEND session ${PROJECT_SOURCE_DIR}/scripts/speech-session)
        endif()
    endif()
    if(ARG_LABEL STREQUAL "unit" OR WIN32)
        add_test(NAME ${name} COMMAND ${session} $<TARGET_FILE:${name}> WORKING_DIRECTORY ${run_folder})
    else()
        # A display of its own: windows of tests running side by side never cover each other.
        add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/own-display ${session} $<TARGET_FILE:${name}>
                 WORKING_DIRECTORY ${run_folder})
    endif()
    set_property(GLOBAL APPEND PROPERTY ENARVI_TESTS_${ARG_LABEL} ${name})
    if(ARG_THREADS)
        set_property(GLOBAL APPEND PROPERTY ENARVI_TESTS_threads ${name})
    endif()
    set_tests_properties(${name} PROPERTIES
        LABELS "${labels}"
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "ENARVI_DEMO_SERVICE=$<TARGET_FILE:enarvi-demo-service>;ENARVI_SOURCE_DIR=${PROJECT_SOURCE_DIR};ENARVI_PAGETEXT_HELPER=$<TARGET_FILE:enarvi-pagetext>")
endfunction()

# One build target per test label, so sanitizer builds compile only the tests they run.
function(enarvi_add_label_targets)
    foreach(label unit gui e2e threads)
        get_property(tests GLOBAL PROPERTY ENARVI_TESTS_${label})
        add_custom_target(${label}_tests)
        if(tests)
            add_dependencies(${label}_tests ${tests})
        endif()
    endforeach()
endfunction()
