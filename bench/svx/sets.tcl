proc main {} {
  set a {}
  set b {}
  for {set i 99999} {$i >= 0} {incr i -1} {
    lappend a "item$i"
    lappend b "item[expr {$i + 50000}]"
  }
  # Or: a, then the texts of b that a lacks.
  set u $a
  foreach e $a { set in($e) 1 }
  foreach e $b {
    if {![info exists in($e)]} {
      lappend u $e
      set in($e) 1
    }
  }
  # Minus: the texts of a that b lacks.
  foreach e $b { set inb($e) 1 }
  set d {}
  foreach e $a {
    if {![info exists inb($e)]} { lappend d $e }
  }
  set u [lsort $u]
  puts "[llength $u] [llength $d] [lindex $u 0] [lindex $u end]"
}
main
