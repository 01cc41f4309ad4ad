# pagloom_core_faults: the site builder over the test-only platform layer
# tests/faults/platform_faults.cpp, which compiles the POSIX layer underneath
# and fails the N-th call of a chosen operation. For test programs only.
if(NOT TARGET pagloom_core_faults)
  get_target_property(pagloomCommonSources pagloom_common SOURCES)
  get_target_property(pagloomBuilderSources pagloom_builder SOURCES)
  set(pagloomFaultSources "")
  foreach(source IN LISTS pagloomCommonSources pagloomBuilderSources)
    if(source MATCHES "^(common|builder)/" AND NOT source MATCHES "platform_posix\\.cpp$")
      list(APPEND pagloomFaultSources ${PROJECT_SOURCE_DIR}/${source})
    endif()
  endforeach()
  add_library(pagloom_core_faults STATIC
    ${pagloomFaultSources}
    ${CMAKE_CURRENT_LIST_DIR}/platform_faults.cpp)
  target_include_directories(pagloom_core_faults PUBLIC ${PROJECT_SOURCE_DIR})
  target_include_directories(pagloom_core_faults SYSTEM PRIVATE ${PAGLOOM_STB_DIR})
  target_link_libraries(pagloom_core_faults PRIVATE pagloom_webp)
  # The build renews the project's jquery.anchor.js from the program's own.
  pagloom_embed_resources(pagloom_core_faults ${CMAKE_CURRENT_BINARY_DIR}/fault_resources.cpp)
endif()
