proc main {} {
  set s 0
  for {set i 0} {$i < 10000000} {incr i} {
    incr s $i
  }
  # The same 32-bit result the script language gives.
  puts [expr {(($s + 0x80000000) & 0xFFFFFFFF) - 0x80000000}]
}
main
