oo::class create Counter {
  variable count
  constructor {} { set count 0 }
  method add {n} { incr count $n }
  method get {} { return $count }
}
proc main {} {
  set c [Counter new]
  for {set i 0} {$i < 1000000} {incr i} {
    $c add $i
  }
  # The same 32-bit result the script language gives.
  puts [expr {(([$c get] + 0x80000000) & 0xFFFFFFFF) - 0x80000000}]
}
main
