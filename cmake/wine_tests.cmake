# Tests that run programs of the Windows build under wine, through
# tests/wine/run_under_wine.sh, in a wine prefix of the build's own that
# the test wine_prefix makes once, before them, and whose wine server it
# starts for them; wine_server_stop ends that server after them. A skip
# reason that is not empty (no Windows build), or the lack of wine, skips
# them.
set(trelvane_run_under_wine ${PROJECT_SOURCE_DIR}/tests/wine/run_under_wine.sh)
set(TRELVANE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)

function(trelvane_add_wine_prefix skip_reason)
  add_test(NAME wine_prefix
           COMMAND sh ${trelvane_run_under_wine} --skip-reason "${skip_reason}" --prepare ${TRELVANE_WINE_PREFIX})
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine SKIP_RETURN_CODE 77 TIMEOUT 300)
  add_test(NAME wine_server_stop
           COMMAND sh ${trelvane_run_under_wine} --skip-reason "${skip_reason}" --stop ${TRELVANE_WINE_PREFIX})
  set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine SKIP_RETURN_CODE 77 TIMEOUT 60)
endfunction()

# MODE is --console for a program that needs a console, else empty.
function(trelvane_add_wine_test name program mode skip_reason)
  add_test(NAME ${name}
           COMMAND sh ${trelvane_run_under_wine} ${mode} --skip-reason "${skip_reason}" ${TRELVANE_WINE_PREFIX}
                   ${program})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77 TIMEOUT 600)
endfunction()
