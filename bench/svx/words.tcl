# Word counts: every line of standard input split into words kept in one
# list; at the end the list is sorted and the runs of equal words counted.
proc main {} {
  set words {}
  while {[gets stdin line] >= 0} {
    foreach w [split $line " "] { lappend words $w }
  }
  set words [lsort $words]
  set last ""
  set top ""
  set run 0
  set best 0
  set distinct 0
  foreach w $words {
    if {$w eq $last} {
      incr run
    } else {
      if {$run > $best} { set best $run; set top $last }
      set last $w
      set run 1
      incr distinct
    }
  }
  if {$run > $best} { set best $run; set top $last }
  puts "[llength $words] $distinct $top $best"
}
main
