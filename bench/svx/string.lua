local function main()
  local n, t = 0, ""
  for i = 0, 299999 do
    local s = "item" .. i
    local u = s .. "/end"
    if u == "item299999/end" then n = n + 1 end
    if s ~= t then n = n + 1 end
    t = s
  end
  print(n .. " " .. t)
end
main()
