# Writes the release this build is into OUT (syt_release.h): the date of its commit and the
# commit, as git names them in SOURCE ("2026-12-16-031ed81", the names the release fixtures
# go by). GIVEN, when set, is taken as it stands (a build from a tree without git, told its
# release by -DSYT_RELEASE=...); without either the release is empty. Run at every build, it
# writes OUT only when the release changed, so that a build of the same commit compiles
# nothing again.
#   cmake -DSOURCE=<tree> -DOUT=<header> [-DGIVEN=<release>] -P cmake/release.cmake
set(release "${GIVEN}")
if(release STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE} log -1 --format=%cs HEAD
                    OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE date_failed ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE} rev-parse --short=7 HEAD
                    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE commit_failed ERROR_QUIET)
    if(date_failed EQUAL 0 AND commit_failed EQUAL 0 AND date MATCHES "^[0-9]+-[0-9]+-[0-9]+$" AND commit MATCHES "^[0-9a-f]+$")
      set(release "${date}-${commit}")
    endif()
  endif()
endif()
# Digits, letters, '-' and '.' only: it goes into a C++ string as it stands.
string(REGEX REPLACE "[^0-9A-Za-z.-]" "" release "${release}")
set(text "// Written by cmake/release.cmake at build time.\n#define SYT_RELEASE \"${release}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT "${old}" STREQUAL "${text}")
  file(WRITE "${OUT}" "${text}")
endif()
