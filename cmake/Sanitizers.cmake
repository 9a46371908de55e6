# PELKO_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer.
option(PELKO_SANITIZE "Build with ASan and UBSan" OFF)
if(PELKO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# The tests of code linked with Qt run in that build with the leaks and undefined behaviour
# that Qt and the system libraries under it report of themselves suppressed
# (tests/support/lsan.supp and ubsan.supp name only those libraries, never our code).
set(PELKO_SANITIZER_TEST_ENV)
if(PELKO_SANITIZE)
    set(PELKO_SANITIZER_TEST_ENV
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp"
        "UBSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/ubsan.supp:print_stacktrace=1:halt_on_error=1")
endif()
