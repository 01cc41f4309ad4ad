# The layer guards: one small program per layer that links that layer's
# library whole, with only the layers below it. Every object of the layer
# is then linked, whether a program uses it or not, so a call against the
# layers (a function of the shell declared by hand in the builder, say)
# is an undefined reference here, and the default build stops. The
# programs themselves do nothing; ctest runs them as Layers.LinkedAlone.*.
set(PAGLOOM_LAYER_GUARD_MAIN ${CMAKE_CURRENT_LIST_DIR}/layer_guard_main.cpp)

function(pagloom_layer_guard layer)
  set(guard layers_${layer}_links_alone)
  add_executable(${guard} ${PAGLOOM_LAYER_GUARD_MAIN})
  target_link_libraries(${guard} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,pagloom_${layer}>" ${ARGN})
  if(WIN32)
    target_link_options(${guard} PRIVATE -static -municode)
  endif()
  if(PAGLOOM_TESTS)
    add_test(NAME Layers.LinkedAlone.${layer} COMMAND ${guard})
  endif()
endfunction()

pagloom_layer_guard(common)
pagloom_layer_guard(builder pagloom_common)
pagloom_layer_guard(scaffold pagloom_builder pagloom_common)
pagloom_layer_guard(serve pagloom_builder pagloom_common)
pagloom_layer_guard(publish pagloom_builder pagloom_common)
# The shell is the top layer: nothing lies above it to call into, and its
# library calls the window that each program's entry files bring.
