# How the test programs and the benchmarks are compiled: the settings that
# keep a sanitized build of the whole suite short, in one place.
#
# Most of a test file's compile time is code generation under the sanitizers,
# and much of that is the same inline and template code (GoogleTest's
# printers and comparisons, the standard library, the library's and Qt's
# inline functions) generated again in every file. So
#
#   - every test program is compiled over precompiled headers: the standard
#     library, GoogleTest, the library's most included headers and, for the
#     editor's tests, Qt;
#   - the editor's tests and some of the library's are built in batches (a
#     unity build: several test files compiled as one), so each batch
#     generates that shared code once;
#   - under the sanitizers, the test programs' own code is not optimised
#     (-O0), the library and the editor are optimised at -O1, and the
#     library's sources are compiled over one precompiled header of the
#     standard library's and oneTBB's headers.
#
# In a batch, the unnamed namespaces of its files become one, so two files
# that each define a helper of the same name do not compile together. Such
# files are compiled on their own: they are named in the UNITY_EXCLUDE list
# of their program's vov_test_build (tests/editor/CMakeLists.txt for the
# editor's). A test file added later joins the batches by itself; if it
# clashes with one of them, the compiler names both definitions, and the new
# file goes on the list.
#
# The library's test files define many helpers under the same names
# (`plane`, `open`, `kCases`, ...), several of them overloads of one another
# with other parameters, so in a batch a call could silently reach another
# file's helper. They are not batched by default: tests/library_test_batches.cmake
# names batches of files that share no such name (vov_test_batch()), and every
# other file, a new one too, is compiled on its own.
#
# -DVOV_UNITY_TESTS=OFF compiles every test file on its own (to check that
# each one includes what it uses); -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON
# turns the precompiled headers off.

option(VOV_UNITY_TESTS "Compile the test programs' files in batches (unity build)" ON)

# Headers every test program precompiles.
set(VOV_TEST_PCH_COMMON
  <algorithm> <cmath> <cstdint> <cstring> <filesystem> <fstream> <functional> <limits>
  <memory> <sstream> <string> <vector>
  <gtest/gtest.h>)

# The library's headers that most test files include.
set(VOV_TEST_PCH_LIBRARY
  ${PROJECT_SOURCE_DIR}/zuzivu/vivirovar/zorerror.h
  ${PROJECT_SOURCE_DIR}/zuzivu/vivirovar/colorspace.h
  ${PROJECT_SOURCE_DIR}/zuzivu/vivirovar/internal_image.h
  ${PROJECT_SOURCE_DIR}/zuzivu/vivirovar/meta/meta_adapter_float.h)

# The headers most of the library's sources include, precompiled once for
# all of its object libraries under the sanitizers (vov_library_build). None
# of the library's own: the plug-in's build reads some of them differently.
set(VOV_LIBRARY_PCH
  <algorithm> <cmath> <cstdint> <cstring> <istream> <limits> <map> <memory> <ostream>
  <sstream> <string> <vector>
  <tbb/blocked_range.h> <tbb/parallel_for.h> <tbb/partitioner.h> <tbb/task_group.h>)

# Qt's headers for the editor's tests.
set(VOV_TEST_PCH_QT
  <QAction> <QApplication> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QImage> <QLabel>
  <QMouseEvent> <QPushButton> <QSettings> <QSignalSpy> <QTest> <QWidget>)

# The editor's libraries compile over Qt's headers that most of their files
# include, precompiled: parsing them is most of a small file's compile. Those
# of core/ and task/ hold nothing of QtWidgets (cmake/editor.cmake).
# The pool's headers come first: oneTBB names a member "emit", which Qt's
# headers make a keyword, so they must be read before Qt's.
set(VOV_EDITOR_PCH_CORE
  <tbb/blocked_range.h> <tbb/parallel_for.h> <tbb/partitioner.h> <tbb/task_group.h>
  <QByteArray> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QImage> <QList> <QObject>
  <QSettings> <QSize> <QString> <QStringList> <QVariant> <QVector>)
set(VOV_EDITOR_PCH_UI
  <QAction> <QApplication> <QCheckBox> <QDialog> <QGridLayout> <QHBoxLayout> <QIcon> <QLabel>
  <QMenu> <QMessageBox> <QMouseEvent> <QPixmap> <QPushButton> <QToolButton> <QVBoxLayout>
  <QWidget>)

# vov_test_build(<target> [QT] [NO_UNITY] [BATCH <files per batch>]
#                [UNITY_EXCLUDE <file>...])
#
# Applies the settings above to the test program <target>. QT adds Qt's
# headers; NO_UNITY compiles every file on its own; UNITY_EXCLUDE names the
# files (relative to tests/) compiled on their own.
function(vov_test_build target)
  cmake_parse_arguments(T "QT;NO_UNITY" "BATCH" "UNITY_EXCLUDE" ${ARGN})
  set(headers ${VOV_TEST_PCH_COMMON} ${VOV_TEST_PCH_LIBRARY})
  if(T_QT)
    list(APPEND headers ${VOV_TEST_PCH_QT})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  # Under the sanitizers the test programs' own code is compiled with -O0,
  # which takes about 40 % less time than -O1 and more than half less than
  # -O2. That code sets up cases and compares results; the work it checks is
  # done by the library and the editor, which stay optimised (see
  # vov_library_build and vov_editor_build).
  if(VOV_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()

  if(T_NO_UNITY OR NOT VOV_UNITY_TESTS)
    return()
  endif()
  if(NOT T_BATCH)
    set(T_BATCH 8)
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${T_BATCH})
  # A batch includes its test files as headers, and GCC warns about every
  # test class derived from a fixture in an unnamed namespace of a header.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${folder})
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/tests ${path})
    if(name IN_LIST T_UNITY_EXCLUDE)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# vov_test_batch(<target> <file>...)
#
# Compiles the named files of the test program <target> (relative to tests/)
# as one batch; the program's files in no batch are compiled on their own.
function(vov_test_batch target)
  if(NOT VOV_UNITY_TESTS)
    return()
  endif()
  get_target_property(count ${target} VOV_TEST_BATCHES)
  if(NOT count)
    set(count 0)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  math(EXPR count "${count} + 1")
  set_target_properties(${target} PROPERTIES VOV_TEST_BATCHES ${count})
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/tests/)
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target}
    PROPERTIES UNITY_GROUP ${target}_${count})
endfunction()

# vov_library_build(<target>)
#
# Applies the settings above to an object library of the library itself:
# under the sanitizers it is compiled with -O1 as well, which takes about a
# quarter less time than -O2 and gives the same results (no contraction, no
# reassociation at either level), and over VOV_LIBRARY_PCH, made by the first
# object library and reused by the others (their flags differ only in
# definitions and include folders that those headers do not read). Builds
# without the sanitizers, the benchmarks' and the releases', keep their build
# type's optimisation and compile every source with only what it includes,
# which shows a source that lacks an include.
function(vov_library_build target)
  if(NOT VOV_SANITIZE)
    return()
  endif()
  target_compile_options(${target} PRIVATE -O1)
  get_property(host GLOBAL PROPERTY VOV_LIBRARY_PCH_HOST)
  if(host)
    target_precompile_headers(${target} REUSE_FROM ${host})
  else()
    target_precompile_headers(${target} PRIVATE ${VOV_LIBRARY_PCH})
    set_property(GLOBAL PROPERTY VOV_LIBRARY_PCH_HOST ${target})
  endif()
endfunction()

# vov_editor_build(<target>)
#
# Applies the settings above to a library of the editor: under the
# sanitizers it is compiled with -O1, as the library is, which takes about an
# eighth less time than -O2 over its precompiled Qt headers.
function(vov_editor_build target)
  if(VOV_SANITIZE)
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

# vov_bench_build(<target>)
#
# A benchmark compiled with the sanitizers measures nothing but the
# sanitizers, and no test runs one: in such a build the benchmark programs are
# compiled without optimisation, only to show that they still compile and
# link. Their timings come from a build without the sanitizers, which this
# leaves as it is.
function(vov_bench_build target)
  if(VOV_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()
