# Fails unless a message whose arguments are swapped fails to compile with a
# format diagnostic, while the same message with the right arguments compiles.
# COMPILER, SOURCE and INCLUDE_DIR come from the command line.
set(flags -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I${INCLUDE_DIR})
execute_process(COMMAND ${COMPILER} ${flags} ${SOURCE}
                RESULT_VARIABLE goodResult ERROR_VARIABLE goodErrors)
if(NOT goodResult EQUAL 0)
  message(FATAL_ERROR "the correct message does not compile:\n${goodErrors}")
endif()
execute_process(COMMAND ${COMPILER} ${flags} -DDOZ_SWAP_ARGUMENTS ${SOURCE}
                RESULT_VARIABLE badResult ERROR_VARIABLE badErrors)
if(badResult EQUAL 0)
  message(FATAL_ERROR "a message with swapped arguments compiles")
endif()
if(NOT badErrors MATCHES "-Werror=format")
  message(FATAL_ERROR "the swapped arguments fail for another reason:\n${badErrors}")
endif()
message(STATUS "${badErrors}")
