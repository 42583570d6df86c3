proc main {} {
  set l {}
  for {set i 0} {$i < 100000} {incr i} {
    lappend l "item$i"
  }
  set n 0
  foreach e $l {
    if {$e eq "item99999"} { incr n }
  }
  puts "[llength $l] $n"
}
main
