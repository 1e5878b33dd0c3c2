# Fails unless the newest entry of the changelog (the first "## VERSION") is
# VERSION. Usage: cmake -DCHANGELOG=FILE -DVERSION=X.Y.Z -P CheckChangelog.cmake
file(STRINGS "${CHANGELOG}" headings REGEX "^## ")
list(GET headings 0 newest)
if(NOT newest MATCHES "^## ([0-9.]+) \\(([0-9]+-[0-9]+-[0-9]+)\\)$")
  message(FATAL_ERROR "${CHANGELOG}: the newest entry is not \"## VERSION (YYYY-MM-DD)\": ${newest}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG}: the newest entry is ${CMAKE_MATCH_1}, the project is ${VERSION}")
endif()
message(STATUS "The changelog's newest entry is ${VERSION}")
