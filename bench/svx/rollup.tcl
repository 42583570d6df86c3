# A CSV roll-up: every "region,product,quantity,price" line turned into a
# record "region,product,amount" and kept; at the end the records are
# sorted and each region and product's amounts summed, and the largest sum
# found.
proc main {} {
  set records {}
  while {[gets stdin line] >= 0} {
    lassign [split $line ","] region product quantity price
    lappend records "$region,$product,[expr {$quantity * $price}]"
  }
  set records [lsort $records]
  set last ""
  set top ""
  set sum 0
  set best 0
  set total 0
  set groups 0
  foreach r $records {
    lassign [split $r ","] region product amount
    set key "$region,$product"
    incr total $amount
    if {$key eq $last} {
      incr sum $amount
    } else {
      if {$sum > $best} { set best $sum; set top $last }
      set last $key
      set sum $amount
      incr groups
    }
  }
  if {$sum > $best} { set best $sum; set top $last }
  puts "[llength $records] $groups $total $top $best"
}
main
