local function main()
  local l = {}
  for i = 0, 99999 do
    l[#l + 1] = "item" .. i
  end
  local n = 0
  for _, e in ipairs(l) do
    if e == "item99999" then n = n + 1 end
  end
  print(#l .. " " .. n)
end
main()
