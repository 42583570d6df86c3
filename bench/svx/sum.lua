local function main()
  local s = 0
  for i = 0, 9999999 do
    s = s + i
  end
  -- The same 32-bit result the script language gives.
  s = ((s + 0x80000000) & 0xFFFFFFFF) - 0x80000000
  print(s)
end
main()
