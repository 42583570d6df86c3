local function main()
  local a, b = {}, {}
  for i = 99999, 0, -1 do
    a[#a + 1] = "item" .. i
    b[#b + 1] = "item" .. (i + 50000)
  end
  -- Or: a, then the texts of b that a lacks.
  local u, seen = {}, {}
  for _, e in ipairs(a) do u[#u + 1] = e; seen[e] = true end
  for _, e in ipairs(b) do
    if not seen[e] then u[#u + 1] = e; seen[e] = true end
  end
  -- Minus: the texts of a that b lacks.
  local inb, d = {}, {}
  for _, e in ipairs(b) do inb[e] = true end
  for _, e in ipairs(a) do
    if not inb[e] then d[#d + 1] = e end
  end
  table.sort(u)
  print(#u .. " " .. #d .. " " .. u[1] .. " " .. u[#u])
end
main()
