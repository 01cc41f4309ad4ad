# Included by tests/CMakeLists.txt (POSIX builds): the builds on a failing
# disk. pagloom_fault_tests links the site builder against the test-only
# platform layer tests/faults/platform_faults.cpp, which compiles the POSIX
# layer underneath and fails the N-th call of a chosen operation.
include(${CMAKE_CURRENT_LIST_DIR}/core_faults.cmake)

add_executable(pagloom_fault_tests
  ${CMAKE_CURRENT_LIST_DIR}/full_disk_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/temp_project.cpp)
target_include_directories(pagloom_fault_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(pagloom_fault_tests PRIVATE pagloom_core_faults GTest::gtest GTest::gtest_main)
gtest_discover_tests(pagloom_fault_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)

# The same on a real full disk: a small tmpfs where the test may mount one,
# and a page file that is a link to /dev/full.
add_test(NAME FullDisk.RealFileSystems
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/full_disk.sh $<TARGET_FILE:pagloom>)
set_tests_properties(FullDisk.RealFileSystems PROPERTIES SKIP_RETURN_CODE 77)
