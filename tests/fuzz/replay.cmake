# Included by tests/CMakeLists.txt: the fuzzer's seed corpus and the inputs
# it once failed on, replayed through the same checks by a plain driver.
add_executable(build_fuzzer_replay
  ${CMAKE_CURRENT_LIST_DIR}/build_fuzzer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
target_link_libraries(build_fuzzer_replay PRIVATE pagloom_builder)
add_test(NAME BuildFuzzer.ReplaysCorpusAndRegressions
         COMMAND build_fuzzer_replay ${CMAKE_CURRENT_LIST_DIR}/corpus
                 ${CMAKE_CURRENT_LIST_DIR}/regressions)

# The server's seeds, through the server's checks.
add_executable(serve_fuzzer_replay
  ${CMAKE_CURRENT_LIST_DIR}/serve_fuzzer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
target_link_libraries(serve_fuzzer_replay PRIVATE pagloom_serve)
add_test(NAME ServeFuzzer.ReplaysCorpus
         COMMAND serve_fuzzer_replay ${CMAKE_CURRENT_LIST_DIR}/corpus-serve)

# The same over the test-only platform layer, with the seeds that fail the
# disk.
include(${CMAKE_CURRENT_LIST_DIR}/../faults/core_faults.cmake)
add_executable(build_fuzzer_faults_replay
  ${CMAKE_CURRENT_LIST_DIR}/build_fuzzer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
target_compile_definitions(build_fuzzer_faults_replay PRIVATE PAGLOOM_FUZZ_FAULTS)
target_link_libraries(build_fuzzer_faults_replay PRIVATE pagloom_core_faults)
add_test(NAME BuildFuzzer.ReplaysCorpusOnFailingDisks
         COMMAND build_fuzzer_faults_replay ${CMAKE_CURRENT_LIST_DIR}/corpus-faults
                 ${CMAKE_CURRENT_LIST_DIR}/corpus ${CMAKE_CURRENT_LIST_DIR}/regressions)
