# ccache, when installed, in front of the compilers. The base directory makes a clone in another
# folder hit the same cache; the sloppiness lets units built with precompiled headers be cached.
# ccache rewrites the paths of arguments below the base directory (sources, -I, -include) but not
# paths inside other arguments: a -D holding the source or build folder makes every unit that gets it
# miss in another clone, so such paths go into a generated source of their own (see platform/host).
# The -fmacro-prefix-map options are left out of ccache's hash, so the absolute one costs no hits.
find_program(ECS_CCACHE ccache)
if(ECS_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(_ccache_env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime")
    set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${_ccache_env} ${ECS_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${_ccache_env} ${ECS_CCACHE})
endif()
