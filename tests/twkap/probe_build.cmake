# What the build probes share: they build targets of the build tree on demand and judge how each
# build ended.

# Builds `target`, answering its output and exit code.
function(build_target target out_var rc_var)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${rc_var} ${rc} PARENT_SCOPE)
endfunction()

# `target` must build: it does the allowed form of the work the refused probes do, so that their
# refusal is known not to come from a broken setup. `what` names it in the failure.
function(require_built target what)
  build_target(${target} out rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} ${target} does not build:\n${out}")
  endif()
endfunction()

# `target` must not build, and the compiler's output must hold `reason` (plain text): a build that
# fails for another cause is a broken probe, not a refusal.
function(require_refused target reason)
  build_target(${target} out rc)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${target} was built, but must be refused (${reason})")
  endif()
  string(FIND "${out}" "${reason}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${target}: the build failed, but not for \"${reason}\":\n${out}")
  endif()
  message(STATUS "${target}: refused (${reason})")
endfunction()
