# Runs at test time (included by CTest): lists the test suites of one
# GoogleTest program and registers each suite as one CTest test.
#
# A suite runs in one process. Starting a test process costs a tenth to half
# a second of CPU (the GUI platform, the database engine loading its
# libraries), which once per test was a third of the whole test run.
#
# borvina_register_suites(<program> <working dir> <output file> <timeout per test>
#                         <timeout factor> SUITES|TESTS <environment entries...>)
# TESTS registers each test alone, for programs whose tests need a process
# of their own.
function(borvina_register_suites exe workdir out per_test_timeout timeout_scale unit)
  set(env ${ARGN})
  get_filename_component(program "${exe}" NAME)
  execute_process(COMMAND "${exe}" --gtest_list_tests
    WORKING_DIRECTORY "${workdir}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE rc
    TIMEOUT 60)
  if(NOT rc EQUAL 0)
    # Registered as a test of its own so that the run shows the failure.
    file(WRITE "${out}"
      "add_test([==[${program}:list]==] [==[${exe}]==] --gtest_list_tests)\n"
      "set_tests_properties([==[${program}:list]==] PROPERTIES WORKING_DIRECTORY [==[${workdir}]==])\n")
    return()
  endif()

  # Parameter values in the listing may hold list separators.
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "^DISABLED_")
        set(suite "")
      endif()
    elseif(suite AND line MATCHES "^  ([^ ]+)")
      set(test "${CMAKE_MATCH_1}")
      if(NOT test MATCHES "^DISABLED_")
        if(unit STREQUAL "TESTS")
          set(key_name "${suite}.${test}")
        else()
          set(key_name "${suite}")
        endif()
        string(MAKE_C_IDENTIFIER "${key_name}" key)
        if(NOT DEFINED count_${key})
          set(count_${key} 0)
          list(APPEND suites "${key_name}")
        endif()
        math(EXPR count_${key} "${count_${key}} + 1")
      endif()
    endif()
  endforeach()

  set(script "")
  list(JOIN env ";" env_value)
  foreach(suite IN LISTS suites)
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(count ${count_${key}})
    # Each test keeps the time a test of its own had; a hung suite still
    # ends within a quarter of an hour.
    math(EXPR timeout "${per_test_timeout} + 60 * (${count} - 1)")
    if(timeout GREATER 900)
      set(timeout 900)
    endif()
    math(EXPR timeout "${timeout} * ${timeout_scale}")
    set(name "${program}:${suite}")
    if(unit STREQUAL "TESTS")
      set(filter "${suite}")
    else()
      set(filter "${suite}.*")
    endif()
    string(APPEND script
      "add_test([==[${name}]==] [==[${exe}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${workdir}]==] TIMEOUT ${timeout}")
    # A skip is reported only where it is the whole result: a suite whose
    # other tests failed must not read as skipped.
    if(count EQUAL 1)
      string(APPEND script " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
    endif()
    if(env_value)
      string(APPEND script " ENVIRONMENT [==[${env_value}]==]")
    endif()
    string(APPEND script ")\n")
  endforeach()
  file(WRITE "${out}" "${script}")
endfunction()
