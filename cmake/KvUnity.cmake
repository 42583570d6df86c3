# With KV_UNITY (the default), each of our libraries compiles its files in
# batches of at most KV_UNITY_BATCH_SIZE, one compile a batch: the headers a
# library's files share, and the inline and template code they instantiate
# alike, are parsed and optimised once a batch instead of once a file.
# Programs and test programs compile file by file. kv_target_defaults
# applies it to every library it is given, so a new folder's library gets
# it without a line of its own.
#
# A library's files are shared out evenly over as few batches as the size
# allows, so that no small batch is left over to compile on its own. Each
# batch is a source file of its own in the build tree, kv_unity/ beside the
# library's other build files; it includes its files by their path relative
# to itself, so that a batch of one tree is the same text as that of
# another, and ccache serves a second tree (of the same layout under its
# base_dir) from what the first compiled.
#
# A file whose file-local names (static functions, anonymous namespaces,
# macros, the parser tables' arrays) would meet another file's in one batch
# is listed below: the listed files of a library compile in batches of
# their own, apart from the library's other files. A name, not a path, so
# that the entry holds wherever the file moves. The list holds every file
# that meets another of its library in any batch, not only in today's
# batches, which shift as files come and go: a tree configured with
# -DKV_UNITY_BATCH_SIZE=0 compiles each library as one batch and shows
# them all. A listed file that meets another listed file of its library
# is listed in the second list too, and compiles alone.
include_guard(GLOBAL)

set(_kv_unity_own_files
  wstring.cpp        # base/text
  file_tests.cpp private_dir.cpp sys_path.cpp  # base/sys
  quismo_reader.cpp  # tools/tables
  logical_names.cpp path_parts.cpp r5_converter.cpp settings_rewrite.cpp  # base/names
  owner_file.cpp     # base/db
  doc_handle.cpp managed_list_source.cpp managed_source.cpp  # base/doc
  product_checks.cpp stale_takeover.cpp  # engine
  clean_product.cpp update_document.cpp version_compare.cpp  # engine/commands
  ui_builtins.cpp    # script/builtins
  semantic_check.cpp # script/running
  web_dav.cpp xml_reader.cpp  # web
  kv_server_dispatch.cpp version_listings.cpp  # objects
  combobox.cpp frame_track.cpp listbox.cpp mdi.cpp menu_track.cpp  # platform/controls
  small_items.cpp version_item.cpp  # client/items
  coordinator_script.cpp version_fill.cpp version_view.cpp view_dispatchers.cpp view_input.cpp  # client/views
)
set(_kv_unity_alone_files
  settings_rewrite.cpp  # base/names: its parser table is logical_names.cpp's
  managed_list_source.cpp  # base/doc: HasWildcard, as in doc_handle.cpp
  version_compare.cpp  # engine/commands: Str, as in product_checks.cpp
  combobox.cpp listbox.cpp mdi.cpp menu_track.cpp  # platform/controls: ControlState and more
)

function(_kv_unity target)
  get_target_property(_type ${target} TYPE)
  if(NOT _type STREQUAL "STATIC_LIBRARY")
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _KV_UNITY_TARGETS ${target})
endfunction()

# Writes the batches of <files> (absolute paths) named <stem>_<n>.cpp into
# <dir> and appends their paths to the list <out>. A batch file is
# rewritten only when its text changes, so that a new configure does not
# recompile it.
function(_kv_unity_write_batches dir stem files out)
  list(LENGTH files _count)
  if(_count EQUAL 0)
    return()
  endif()
  set(_size ${KV_UNITY_BATCH_SIZE})
  if(_size LESS_EQUAL 0 OR _size GREATER _count)
    set(_size ${_count})
  endif()
  math(EXPR _batches "(${_count} + ${_size} - 1) / ${_size}")
  set(_written ${${out}})
  set(_index 0)
  math(EXPR _last "${_batches} - 1")
  foreach(_batch RANGE ${_last})
    # Batch b takes files [count*b/batches, count*(b+1)/batches).
    math(EXPR _end "${_count} * (${_batch} + 1) / ${_batches}")
    set(_text "// Written by cmake/KvUnity.cmake: one compile for these files.\n")
    while(_index LESS _end)
      list(GET files ${_index} _file)
      file(RELATIVE_PATH _relative "${dir}" "${_file}")
      string(APPEND _text "#include \"${_relative}\"\n")
      math(EXPR _index "${_index} + 1")
    endwhile()
    set(_path "${dir}/${stem}_${_batch}.cpp")
    set(_old "")
    if(EXISTS "${_path}")
      file(READ "${_path}" _old)
    endif()
    if(NOT _old STREQUAL _text)
      file(WRITE "${_path}" "${_text}")
    endif()
    list(APPEND _written "${_path}")
  endforeach()
  set(${out} ${_written} PARENT_SCOPE)
endfunction()

# Runs once the whole tree is read, so that it sees the sources a folder
# adds to a library after creating it. The library's sources become its
# batches; the files they include are no longer sources of their own, so
# that another target in the folder may still compile one of them alone.
# A batch file that this run did not write (a library that now needs fewer
# batches, or none) is removed, so that a kv_unity/ folder holds only what
# its libraries compile.
function(_kv_unity_batches)
  get_property(_targets GLOBAL PROPERTY _KV_UNITY_TARGETS)
  set(_all_batch_files)
  set(_batch_dirs)
  foreach(_target IN LISTS _targets)
    get_target_property(_sources ${_target} SOURCES)
    get_target_property(_source_dir ${_target} SOURCE_DIR)
    get_target_property(_binary_dir ${_target} BINARY_DIR)
    list(APPEND _batch_dirs "${_binary_dir}/kv_unity")
    set(_common)
    set(_own)
    set(_kept)
    foreach(_source IN LISTS _sources)
      if(NOT _source MATCHES "\\.cpp$" OR _source MATCHES "\\$<")
        list(APPEND _kept "${_source}")
        continue()
      endif()
      get_filename_component(_path "${_source}" ABSOLUTE BASE_DIR "${_source_dir}")
      get_filename_component(_name "${_source}" NAME)
      if(_name IN_LIST _kv_unity_alone_files)
        list(APPEND _kept "${_source}")
      elseif(_name IN_LIST _kv_unity_own_files)
        list(APPEND _own "${_path}")
      else()
        list(APPEND _common "${_path}")
      endif()
    endforeach()
    # A library of one file gains nothing.
    list(LENGTH _common _count_common)
    list(LENGTH _own _count_own)
    math(EXPR _count "${_count_common} + ${_count_own}")
    if(_count LESS 2)
      continue()
    endif()
    set(_dir "${_binary_dir}/kv_unity")
    file(MAKE_DIRECTORY "${_dir}")
    set(_batch_files)
    _kv_unity_write_batches("${_dir}" "${_target}" "${_common}" _batch_files)
    _kv_unity_write_batches("${_dir}" "${_target}_own" "${_own}" _batch_files)
    set_property(TARGET ${_target} PROPERTY SOURCES ${_kept} ${_batch_files})
    list(APPEND _all_batch_files ${_batch_files})
  endforeach()
  list(REMOVE_DUPLICATES _batch_dirs)
  foreach(_dir IN LISTS _batch_dirs)
    file(GLOB _found "${_dir}/*.cpp")
    foreach(_file IN LISTS _found)
      if(NOT _file IN_LIST _all_batch_files)
        file(REMOVE "${_file}")
      endif()
    endforeach()
  endforeach()
endfunction()

if(KV_UNITY)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _kv_unity_batches)
endif()
