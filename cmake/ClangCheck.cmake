# The clang -Werror build of the whole tree, inside the fuzz configuration (the one built with
# clang): the host, the game and the console are compiled there for the fuzz targets already,
# with -Werror; every other source (the program's main, the bot, the window, the tests and the
# benchmarks) is checked here by clang's front end alone (scripts/syntax-only), which costs a
# fraction of compiling it: parsing and every warning, no code.
file(GLOB_RECURSE SKY_CLANG_CHECK_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/app/main.cpp ${PROJECT_SOURCE_DIR}/src/bot/*.cpp
  ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/bench/*.cpp)
list(FILTER SKY_CLANG_CHECK_SOURCES EXCLUDE REGEX "/tests/fuzz/")
add_library(skyclang_check OBJECT ${SKY_CLANG_CHECK_SOURCES})
target_include_directories(skyclang_check PRIVATE ${PROJECT_SOURCE_DIR}/tests ${BULLET_INCLUDE_DIRS})
target_compile_definitions(skyclang_check PRIVATE SKYSHIFT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(skyclang_check PRIVATE skybot SQLite::SQLite3 GTest::gtest GTest::gmock)
if(TARGET skywindow)
  target_sources(skyclang_check PRIVATE ${SKY_WINDOW_SOURCES})
  target_link_libraries(skyclang_check PRIVATE skyimgui_backends)
  target_compile_definitions(skyclang_check PRIVATE SKYSHIFT_WINDOW=1)
else()
  list(FILTER SKY_CLANG_CHECK_SOURCES EXCLUDE REGEX "/tests/window/")
  set_property(TARGET skyclang_check PROPERTY SOURCES ${SKY_CLANG_CHECK_SOURCES})
endif()
target_compile_options(skyclang_check PRIVATE ${SKY_WARNINGS})
sky_precompile(skyclang_check <gtest/gtest.h> <gmock/gmock.h>)
set_target_properties(skyclang_check PROPERTIES CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/scripts/syntax-only)
