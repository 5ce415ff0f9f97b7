# Compiles the QML and JavaScript files of a resource tree ahead of time with Qt's qmlcachegen, so
# that the engine loads their compiled units from the library instead of compiling the sources at
# every first start. The sources stay in the resources: code that looks a page up by its file
# (QFile::exists on ":/...") and the engine's listing of a folder for its types still find them.
#   ecs_qml_compiled_units(<out var> <loader name> <qrc> <dir> <prefix> [<qrc> <dir> <prefix>]...)
# Each <qrc> is the one ecs_qrc_from_tree wrote for <dir> under the resource prefix <prefix>;
# <out var> receives the generated sources, to be compiled into the target that holds the qrc.
find_package(Qt5QuickCompiler REQUIRED)
get_filename_component(_ecs_qt_bin "${Qt5Core_DIR}/../../../qt5/bin" ABSOLUTE)
find_program(ECS_QMLCACHEGEN qmlcachegen HINTS ${_ecs_qt_bin} /usr/lib/qt5/bin REQUIRED)

function(ecs_qml_compiled_units out_var loader_name)
    set(_sources)
    set(_qrcs)
    set(_mappings)
    set(_args ${ARGN})
    list(LENGTH _args _count)
    math(EXPR _last "${_count} - 1")
    foreach(_i RANGE 0 ${_last} 3)
        math(EXPR _j "${_i} + 1")
        math(EXPR _k "${_i} + 2")
        list(GET _args ${_i} _qrc)
        list(GET _args ${_j} _dir)
        list(GET _args ${_k} _prefix)
        file(GLOB_RECURSE _files CONFIGURE_DEPENDS RELATIVE ${_dir} ${_dir}/*.qml ${_dir}/*.js ${_dir}/*.mjs)
        list(SORT _files)
        get_filename_component(_qrc_name ${_qrc} NAME_WE)
        foreach(_f ${_files})
            if(_f MATCHES "(^|/)\\.")
                continue()
            endif()
            string(MAKE_C_IDENTIFIER "${_qrc_name}/${_f}" _id)
            set(_out ${CMAKE_CURRENT_BINARY_DIR}/qml_units/${_id}.cpp)
            add_custom_command(OUTPUT ${_out}
                               COMMAND ${ECS_QMLCACHEGEN} --resource-path ${_prefix}/${_f} ${_dir}/${_f} -o ${_out}
                               DEPENDS ${_dir}/${_f} ${ECS_QMLCACHEGEN}
                               COMMENT "Compiling ${_prefix}/${_f} ahead of time"
                               VERBATIM)
            list(APPEND _sources ${_out})
        endforeach()
        list(APPEND _qrcs ${_qrc})
        # The loader registers its units from a start-up function named after the first
        # resource of a mapping; a name of its own keeps it apart from rcc's for the qrc.
        list(APPEND _mappings "--resource-file-mapping=${loader_name}_${_qrc_name}.qrc=${_qrc}")
    endforeach()
    # qmlcachegen writes the loader only to a file of this name.
    set(_loader ${CMAKE_CURRENT_BINARY_DIR}/${loader_name}/qmlcache_loader.cpp)
    add_custom_command(OUTPUT ${_loader}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${loader_name}
                       COMMAND ${ECS_QMLCACHEGEN} ${_mappings} ${_qrcs} -o ${_loader}
                       DEPENDS ${_qrcs} ${ECS_QMLCACHEGEN}
                       COMMENT "Writing the loader of the compiled QML units"
                       VERBATIM)
    list(APPEND _sources ${_loader})
    set(${out_var} ${_sources} PARENT_SCOPE)
endfunction()
