# With KV_UNITY (the default), each of our libraries compiles its files in
# batches of KV_UNITY_BATCH_SIZE, one compile a batch: the headers a
# library's files share, and the inline and template code they instantiate
# alike, are parsed and optimised once a batch instead of once a file.
# Programs and test programs compile file by file. kv_target_defaults
# applies it to every library it is given, so a new folder's library gets
# it without a line of its own.
#
# A file whose file-local names (static functions, anonymous namespaces,
# macros, the parser tables' arrays) would meet another file's in one batch
# compiles on its own: list its file name below. A name, not a path, so
# that the entry holds wherever the file moves. The list holds every file
# that meets another of its library in any batch, not only in today's
# batches, which shift as files come and go: a tree configured with
# -DKV_UNITY_BATCH_SIZE=0 compiles each library as one batch and shows
# them all.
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

function(_kv_unity target)
  get_target_property(_type ${target} TYPE)
  if(NOT _type STREQUAL "STATIC_LIBRARY")
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KV_UNITY_BATCH_SIZE})
  set_property(GLOBAL APPEND PROPERTY _KV_UNITY_TARGETS ${target})
endfunction()

# Runs once the whole tree is read, so that it sees the sources a folder
# adds to a library after creating it.
function(_kv_unity_own_files)
  get_property(_targets GLOBAL PROPERTY _KV_UNITY_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_sources ${_target} SOURCES)
    foreach(_source IN LISTS _sources)
      get_filename_component(_name "${_source}" NAME)
      if(_name IN_LIST _kv_unity_own_files)
        set_source_files_properties("${_source}" TARGET_DIRECTORY ${_target}
                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()

if(KV_UNITY)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _kv_unity_own_files)
endif()
