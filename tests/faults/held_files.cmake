# Included by tests/CMakeLists.txt (Windows builds, run under Wine): builds
# while another process holds a template, a page or the index unshared.
add_executable(pagloom_hold_file ${CMAKE_CURRENT_LIST_DIR}/hold_file_win32.cpp)
target_compile_definitions(pagloom_hold_file PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_options(pagloom_hold_file PRIVATE -municode)

add_executable(pagloom_held_files_tests
  ${CMAKE_CURRENT_LIST_DIR}/held_files_win32_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/temp_project.cpp)
target_include_directories(pagloom_held_files_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(pagloom_held_files_tests PRIVATE
  PAGLOOM_HOLD_FILE_EXE="${PAGLOOM_SOURCE_DRIVE}$<TARGET_FILE:pagloom_hold_file>")
target_link_libraries(pagloom_held_files_tests PRIVATE pagloom_builder GTest::gtest GTest::gtest_main)
add_dependencies(pagloom_held_files_tests pagloom_hold_file)
gtest_discover_tests(pagloom_held_files_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
