local Account = {}
Account.__index = Account
function Account.new() return setmetatable({count = 0, total = 0, largest = 0}, Account) end
function Account:weight(n)
  if n > 5000 then return n - 5000 end
  return n
end
function Account:post(n)
  local w = self:weight(n)
  self.count = self.count + 1
  self.total = self.total + w
  if w > self.largest then self.largest = w end
end
local function main()
  local items = {}
  for i = 0, 999 do items[#items + 1] = "account" .. i end
  local a = Account.new()
  for round = 0, 999 do
    local i = 0
    for _, _ in ipairs(items) do
      a:post(i * 7 + round)
      i = i + 1
    end
  end
  -- The same 32-bit total the script language gives.
  local total = ((a.total + 0x80000000) & 0xFFFFFFFF) - 0x80000000
  print(a.count .. " " .. total .. " " .. a.largest)
end
main()
