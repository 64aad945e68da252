# Shared build settings of the project's scripts (sourced, not run).
ZVX_BUILD_DIR=${ZVX_BUILD_DIR:-build}
ZVX_JOBS=${ZVX_JOBS:-$(nproc)}
# ccache: one cache for every clone of the project, with the settings that
# let it cache compiles that use precompiled headers.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
# Debug info names the build folder; leaving it out of the hash lets every
# clone of the project (and each git worktree) share one another's objects.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
