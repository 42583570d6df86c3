local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({count = 0}, Counter) end
function Counter:add(n) self.count = self.count + n end
function Counter:get() return self.count end
local function main()
  local c = Counter.new()
  for i = 0, 999999 do
    c:add(i)
  end
  -- The same 32-bit result the script language gives.
  print(((c:get() + 0x80000000) & 0xFFFFFFFF) - 0x80000000)
end
main()
