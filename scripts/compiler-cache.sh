# Sourced by the build scripts once $root is set: compile through ccache when it
# is installed, with paths taken relative to the checkout, so that rebuilds and
# other clones of the project reuse what was compiled before.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
fi
