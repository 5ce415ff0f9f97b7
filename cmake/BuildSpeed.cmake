# Unity builds and shared precompiled headers: most of a unit's compile time is spent parsing the same
# Qt and GoogleTest headers, so targets are compiled in batches of files over one precompiled header.
#
# A file that cannot join a batch (say, a file-scope `using namespace` or an anonymous-namespace name that
# clashes with another file of the same target) is fixed where that is simple, otherwise left out with
# one line in the CMakeLists.txt that creates its target:
#     set_source_files_properties(Foo.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# (from another folder: add `TARGET_DIRECTORY <target>` after the file name).
# `-DECS_UNITY_BUILD=OFF` compiles every file alone, to check that each includes what it uses.
option(ECS_UNITY_BUILD "Compile the module, the stand-ins and the tests in batches of files" ON)
set(ECS_UNITY_BATCH_SIZE 8 CACHE STRING "Files per unity batch")

# A precompiled header used by a target is valid only if the target defines every macro that was
# defined when the header was made; extra macros are fine. Warn when one is refused, since then each
# unit silently parses every header again.
add_compile_options(-Winvalid-pch)

# LLVM's linker links a test in a quarter of the time of the default one.
option(ECS_USE_LLD "Link with lld when the compiler can" ON)
if(ECS_USE_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" ECS_HAVE_LLD)
    if(ECS_HAVE_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

# The moc file of a target that has no Q_OBJECT of its own is empty; loading a precompiled header of
# a hundred megabytes for it costs more than it saves. The module library keeps it: its moc file
# includes all its headers.
function(ecs_moc_without_pch target)
    get_target_property(_automoc ${target} AUTOMOC)
    if(_automoc)
        get_target_property(_binary_dir ${target} BINARY_DIR)
        set_source_files_properties(${_binary_dir}/${target}_autogen/mocs_compilation.cpp
            TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()

function(ecs_unity_build target)
    if(ECS_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                                                   UNITY_BUILD_BATCH_SIZE ${ECS_UNITY_BATCH_SIZE})
        # In a batch each file is an included one, so GCC warns of every GoogleTest fixture kept in
        # an anonymous namespace, as it would of one in a header.
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
endfunction()

# The precompiled header of the module library and the stand-ins, made once. It is made with Qt Core's
# macros only (QT_CORE_LIB, QT_NO_DEBUG outside Debug), which every user has; the other Qt modules'
# headers need only their include folders.
function(ecs_add_library_pch)
    add_library(ecs_library_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/PchAnchor.cpp)
    set_target_properties(ecs_library_pch PROPERTIES AUTOMOC OFF AUTORCC OFF)
    target_link_libraries(ecs_library_pch PRIVATE Qt5::Core)
    foreach(qt_module Gui Qml Quick Positioning)
        target_include_directories(ecs_library_pch SYSTEM PRIVATE
            $<TARGET_PROPERTY:Qt5::${qt_module},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    target_precompile_headers(ecs_library_pch PRIVATE ${ECS_LIBRARY_PCH_HEADERS})
endfunction()
set(ECS_LIBRARY_PCH_HEADERS
    <QObject> <QString> <QVariant> <QVariantMap> <QList> <QVector> <QMap> <QHash> <QDebug>
    <QJsonObject> <QJsonDocument> <QQmlEngine> <QQmlContext> <QTimer> <QThread> <QMutex>
    <memory> <string> <vector> <map> <mutex> <atomic> <functional> <any> <sstream>)

# Uses the shared library header in `target`, unless the target has its own (PRECOMPILE_HEADERS) or
# sets ECS_OWN_PCH.
function(ecs_use_library_pch target)
    get_target_property(_own ${target} PRECOMPILE_HEADERS)
    get_target_property(_reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(_opt_out ${target} ECS_OWN_PCH)
    if(_own OR _reuse OR _opt_out)
        return()
    endif()
    # Clang refuses a header made with another default visibility (GCC takes it): there the module
    # library, with hidden visibility, makes its own.
    get_target_property(_visibility ${target} CXX_VISIBILITY_PRESET)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND _visibility)
        target_precompile_headers(${target} PRIVATE ${ECS_LIBRARY_PCH_HEADERS})
    else()
        target_precompile_headers(${target} REUSE_FROM ecs_library_pch)
        # Qt Core's macros make the header valid in a target that would not link Qt otherwise.
        target_link_libraries(${target} PRIVATE Qt5::Core)
    endif()
endfunction()

# A test target reuses the precompiled header of the tests with the Qt Quick, QML and Qt Test
# headers (ecs_test_support's) when one of its sources, or a header of the tests' own they include,
# includes one of those; otherwise the lighter one (ecs_test_pch). Guessing wrong costs time, not
# correctness: a unit that includes more than its header holds parses the rest itself.
function(ecs_test_precompiled_header target)
    set(_gui OFF)
    foreach(source ${ARGN})
        if(source MATCHES "^\\$<")
            continue()
        endif()
        get_filename_component(_path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        _ecs_includes_gui_headers(${_path} _gui)
        if(_gui)
            break()
        endif()
    endforeach()
    if(_gui)
        target_precompile_headers(${target} REUSE_FROM ecs_test_support)
    else()
        target_precompile_headers(${target} REUSE_FROM ecs_test_pch)
    endif()
endfunction()

# Sets `out` to ON when `file`, or a header under tests/ it includes with quotes (looked up, as the
# tests' include path has it, next to the file, in tests/support and in tests/), includes a Qt
# Quick, QML or Qt Test header. Answers are kept per file for the whole configure run.
function(_ecs_includes_gui_headers file out)
    get_property(_known GLOBAL PROPERTY ECS_GUI_HEADERS_${file} SET)
    if(_known)
        get_property(_answer GLOBAL PROPERTY ECS_GUI_HEADERS_${file})
        set(${out} ${_answer} PARENT_SCOPE)
        return()
    endif()
    # Marked first, so that headers including each other end.
    set_property(GLOBAL PROPERTY ECS_GUI_HEADERS_${file} OFF)
    set(_answer OFF)
    if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
        file(STRINGS ${file} _includes REGEX "^[ \t]*#[ \t]*include")
        foreach(line ${_includes})
            if(line MATCHES "<(QQuick[A-Za-z]*|QQml[A-Za-z]*|QJS[A-Za-z]*|QTest|QtQuick[A-Za-z]*(/[^>]*)?|QtQml[A-Za-z]*(/[^>]*)?|QtTest(/qtest\\.h)?|QtQuickTest(/[^>]*)?)>")
                set(_answer ON)
                break()
            endif()
            if(line MATCHES "\"([^\"]+)\"")
                set(_name ${CMAKE_MATCH_1})
                get_filename_component(_dir ${file} DIRECTORY)
                foreach(base ${_dir} ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/tests)
                    if(EXISTS ${base}/${_name})
                        get_filename_component(_header ${base}/${_name} ABSOLUTE)
                        string(FIND ${_header} "${CMAKE_SOURCE_DIR}/tests/" _under_tests)
                        if(_under_tests EQUAL 0)
                            _ecs_includes_gui_headers(${_header} _nested)
                            if(_nested)
                                set(_answer ON)
                            endif()
                        endif()
                        break()
                    endif()
                endforeach()
                if(_answer)
                    break()
                endif()
            endif()
        endforeach()
    endif()
    set_property(GLOBAL PROPERTY ECS_GUI_HEADERS_${file} ${_answer})
    set(${out} ${_answer} PARENT_SCOPE)
endfunction()
