# Included by tests/CMakeLists.txt: the fuzzer's seed corpus and the inputs
# it once failed on, replayed through the same checks by a plain driver.
add_executable(build_fuzzer_replay
  ${CMAKE_CURRENT_LIST_DIR}/build_fuzzer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
target_link_libraries(build_fuzzer_replay PRIVATE pagloom_core)
add_test(NAME BuildFuzzer.ReplaysCorpusAndRegressions
         COMMAND build_fuzzer_replay ${CMAKE_CURRENT_LIST_DIR}/corpus
                 ${CMAKE_CURRENT_LIST_DIR}/regressions)
