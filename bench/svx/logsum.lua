-- A log summary: every line of an access log counted, the failed requests
-- and the bytes sent summed, and a "host status" record of each line kept.
-- At the end the records are sorted and the busiest host and status found.
local seen = {}
local lines, failed, bytes = 0, 0, 0
for line in io.lines() do
  lines = lines + 1
  local host, status, size = line:match("^%S+ (%S+) %S+ %S+ (%S+) (%S+)")
  if status ~= "200" then failed = failed + 1 end
  bytes = bytes + tonumber(size)
  seen[#seen + 1] = host .. " " .. status
end
table.sort(seen)
local last, top, run, best, kinds = "", "", 0, 0, 0
for _, r in ipairs(seen) do
  if r == last then
    run = run + 1
  else
    if run > best then best, top = run, last end
    last, run, kinds = r, 1, kinds + 1
  end
end
if run > best then best, top = run, last end
local host, status = top:match("^(%S+) (%S+)")
print(lines .. " " .. failed .. " " .. bytes .. " " .. kinds .. " " .. host .. "/" .. status .. " " .. best)
