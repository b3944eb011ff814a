-- A view keeps its sink alive, and collecting it leaves the sink intact.
local o = Output.new("Buffer")
o:print("abc")
local v = o:get_buffer()
o = nil
collectgarbage() collectgarbage()
print(v:size(), v:index(0))
v:push("d") print(v:size())
local s = Output.new("Buffer") s:print("xyz")
local w = s:get_buffer() w = nil
collectgarbage() collectgarbage()
print(s:get_buffer():size())
-- many handles come and go
for i = 1, 20000 do local b = Buffer.new() b:push(i) local f = Fichier.new() local q = Output.new("Buffer") q:get_buffer() end
collectgarbage() collectgarbage()
print("ok")
