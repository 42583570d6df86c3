proc main {} {
  set n 0
  set t ""
  for {set i 0} {$i < 300000} {incr i} {
    set s "item$i"
    set u "$s/end"
    if {$u eq "item299999/end"} { incr n }
    if {$s ne $t} { incr n }
    set t $s
  }
  puts "$n $t"
}
main
