-- Word counts: every line of standard input split into words kept in one
-- table; at the end the table is sorted and the runs of equal words counted.
local words = {}
for line in io.lines() do
  for w in line:gmatch("%S+") do words[#words + 1] = w end
end
table.sort(words)
local last, top, run, best, distinct = "", "", 0, 0, 0
for _, w in ipairs(words) do
  if w == last then
    run = run + 1
  else
    if run > best then best, top = run, last end
    last, run, distinct = w, 1, distinct + 1
  end
end
if run > best then best, top = run, last end
print(#words .. " " .. distinct .. " " .. top .. " " .. best)
