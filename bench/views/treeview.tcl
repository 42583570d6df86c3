# wish treeview.tcl CILBASE PLACE_FILE
#
# The toolkit's own tree view over the same product database the client
# reads: the products of the product list CILBASE as closed rows, each
# opened (double click) by reading its product file and adding a row for
# every document of it. Writes "name x y" for each product's row, its point
# on the screen, to PLACE_FILE once they show, for the benchmark to click.
package require Tk

lassign $argv base place
wm title . "Tree view beside the product view"
wm geometry . 800x600+0+0
ttk::treeview .tree -show tree
pack .tree -fill both -expand 1

proc readLines {file} {
  set channel [open $file r]
  fconfigure $channel -translation auto
  set text [read $channel]
  close $channel
  return [split $text \n]
}

# "%name directory version": the product's file is directory/r<name>/cil.cil.
foreach line [readLines $base] {
  if {[string index $line 0] ne "%"} continue
  lassign [split [string range $line 1 end] " "] name directory version
  set row [.tree insert {} end -text "$name $version"]
  set products($row) [file join $directory r$name cil.cil]
  set names($row) $name
  # A child so that the row can be opened.
  .tree insert $row end -text ""
}

# Document records: "$name;version--".
proc openProduct {row} {
  global products
  if {![info exists products($row)]} return
  .tree delete [.tree children $row]
  foreach line [readLines $products($row)] {
    if {[string index $line 0] ne "\$"} continue
    .tree insert $row end -text [lindex [split [string range $line 1 end] -] 0]
  }
}
bind .tree <<TreeviewOpen>> {openProduct [.tree focus]}

update
set out [open $place w]
foreach row [.tree children {}] {
  lassign [.tree bbox $row] x y width height
  puts $out "$names($row) [expr {[winfo rootx .tree] + $x + 40}] [expr {[winfo rooty .tree] + $y + $height / 2}]"
}
close $out
