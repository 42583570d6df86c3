# A log summary: every line of an access log counted, the failed requests
# and the bytes sent summed, and a "host status" record of each line kept.
# At the end the records are sorted and the busiest host and status found.
proc main {} {
  set seen {}
  set lines 0
  set failed 0
  set bytes 0
  while {[gets stdin line] >= 0} {
    incr lines
    set fields [split $line " "]
    set status [lindex $fields 4]
    if {$status ne "200"} { incr failed }
    incr bytes [lindex $fields 5]
    lappend seen "[lindex $fields 1] $status"
  }
  set seen [lsort $seen]
  set last ""
  set top ""
  set run 0
  set best 0
  set kinds 0
  foreach r $seen {
    if {$r eq $last} {
      incr run
    } else {
      if {$run > $best} { set best $run; set top $last }
      set last $r
      set run 1
      incr kinds
    }
  }
  if {$run > $best} { set best $run; set top $last }
  puts "$lines $failed $bytes $kinds [join [split $top " "] /] $best"
}
main
