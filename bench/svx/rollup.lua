-- A CSV roll-up: every "region,product,quantity,price" line turned into a
-- record "region,product,amount" and kept; at the end the records are
-- sorted and each region and product's amounts summed, and the largest sum
-- found.
local records = {}
for line in io.lines() do
  local region, product, quantity, price = line:match("^([^,]*),([^,]*),([^,]*),([^,]*)")
  records[#records + 1] = region .. "," .. product .. "," .. (tonumber(quantity) * tonumber(price))
end
table.sort(records)
local last, top, sum, best, total, groups = "", "", 0, 0, 0, 0
for _, r in ipairs(records) do
  local region, product, amount = r:match("^([^,]*),([^,]*),([^,]*)")
  local key = region .. "," .. product
  amount = tonumber(amount)
  total = total + amount
  if key == last then
    sum = sum + amount
  else
    if sum > best then best, top = sum, last end
    last, sum, groups = key, amount, groups + 1
  end
end
if sum > best then best, top = sum, last end
print(#records .. " " .. groups .. " " .. total .. " " .. top .. " " .. best)
