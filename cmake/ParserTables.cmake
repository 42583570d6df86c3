# add_parser_table(<target> <grammar file> <table name>)
#
# Generates the parser tables of a grammar (grammar text, usually under
# grammars/) into the build tree as <table name>.inc and lets <target>
# include it: `#include "<table name>.inc"` after base/parse/parser_table.h
# and after the symbols that the grammar uses for actions and error codes.
# Every table names its transition arrays trans1, trans2, ..., so a file
# that includes two tables puts each into a namespace of its own.
# The state array is named by the grammar's TABBEGIN line; keep it equal to
# <table name>. A relative grammar path is taken from the calling folder when
# the file is there, else from the top of the source tree. Any folder may
# call this, also one added before tools/tables.
include_guard(GLOBAL)

function(add_parser_table target grammar table)
  if(IS_ABSOLUTE "${grammar}")
    set(_grammar "${grammar}")
  elseif(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${grammar}")
    set(_grammar "${CMAKE_CURRENT_SOURCE_DIR}/${grammar}")
  else()
    set(_grammar "${PROJECT_SOURCE_DIR}/${grammar}")
  endif()
  set(_dir "${CMAKE_CURRENT_BINARY_DIR}/parser_tables")
  set(_out "${_dir}/${table}.inc")
  add_custom_command(
    OUTPUT "${_out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_dir}"
    COMMAND quismo_gen "${_grammar}" "${_out}"
    DEPENDS quismo_gen "${_grammar}"
    COMMENT "Generating parser table ${table}"
    VERBATIM)
  # A custom target of its own, so that the rule works for a target of any
  # folder (a custom command's output only attaches to targets of its own).
  add_custom_target(${target}_${table} DEPENDS "${_out}")
  add_dependencies(${target} ${target}_${table})
  target_include_directories(${target} PRIVATE "${_dir}")
endfunction()
