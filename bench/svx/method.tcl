oo::class create Account {
  variable count total largest
  constructor {} { set count 0; set total 0; set largest 0 }
  method weight {n} {
    if {$n > 5000} { return [expr {$n - 5000}] }
    return $n
  }
  method post {n} {
    set w [my weight $n]
    incr count
    incr total $w
    if {$w > $largest} { set largest $w }
  }
  method result {} {
    # The same 32-bit total the script language gives.
    return "$count [expr {(($total + 0x80000000) & 0xFFFFFFFF) - 0x80000000}] $largest"
  }
}
proc main {} {
  set items {}
  for {set i 0} {$i < 1000} {incr i} { lappend items "account$i" }
  set a [Account new]
  for {set round 0} {$round < 1000} {incr round} {
    set i 0
    foreach e $items {
      $a post [expr {$i * 7 + $round}]
      incr i
    }
  }
  puts [$a result]
}
main
