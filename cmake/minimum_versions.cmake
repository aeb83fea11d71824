# The least versions of the libraries that the game, its tests and its benchmarks need, checked
# when configuring, so that an older system stops here with one message that names the package
# and the version rather than deep in the compile.

# Stops unless pkg-config finds `module` at `minimum` or newer. `name` is the library's own
# name, `package` the Debian package that provides it and `needs` the first call or feature
# that the least version brings.
function(require_pkg_version name module minimum package needs)
  pkg_check_modules(_found_${module} QUIET ${module})
  if(NOT _found_${module}_FOUND)
    message(FATAL_ERROR "Plumadrift needs ${name} ${minimum} or newer (for ${needs}), and "
                        "pkg-config finds no ${module}: install ${package} or set "
                        "PKG_CONFIG_PATH.")
  endif()
  if(_found_${module}_VERSION VERSION_LESS minimum)
    message(FATAL_ERROR "Plumadrift needs ${name} ${minimum} or newer (for ${needs}), and "
                        "found ${_found_${module}_VERSION}: install a newer ${package}.")
  endif()
endfunction()

# The same for a package found by find_package(), whose version lies in `version`.
function(require_found_version name version minimum package needs)
  if(NOT version)
    set(version "a version too old to state its own")
  endif()
  if(version VERSION_LESS minimum)
    message(FATAL_ERROR "Plumadrift needs ${name} ${minimum} or newer (for ${needs}), and "
                        "found ${version}: install a newer ${package}.")
  endif()
endfunction()
