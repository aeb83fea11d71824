# Writes the Debian package's copyright file, packaging/copyright with the commit the package
# is built from and the version, whose source archive a release publishes beside the package
# (scripts/package-source.sh). Run at each build, so that it follows new commits without
# configuring again; the file is written only when it changes.
#
#   cmake -DSOURCE_DIR=... -DVERSION=... -DOUT=... -P copyright.cmake
execute_process(COMMAND ${SOURCE_DIR}/scripts/source-commit.sh
                OUTPUT_VARIABLE COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed)
  # A copy of the source that is neither a checkout nor an unpacked source archive.
  message(WARNING "The package's copyright file cannot name the commit it is built from.")
  set(COMMIT "(unknown: built from a copy without its commit)")
endif()
configure_file(${SOURCE_DIR}/packaging/copyright ${OUT} @ONLY)
