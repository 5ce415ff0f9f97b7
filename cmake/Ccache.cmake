# ccache, when installed, in front of the compilers. The base directory makes a clone in another
# folder hit the same cache; the sloppiness lets units built with precompiled headers be cached.
find_program(ECS_CCACHE ccache)
if(ECS_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(_ccache_env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime")
    set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${_ccache_env} ${ECS_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${_ccache_env} ${ECS_CCACHE})
endif()
