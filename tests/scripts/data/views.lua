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
-- A sink destroyed by an explicit __gc leaves its views holding nothing.
local ob = Output.new("Buffer") ob:print("abc")
local of = Output.new("Fichier", "vue.txt", "w")
local vb, vf = ob:get_buffer(), of:get_fichier()
ob:__gc() of:__gc()
print(pcall(vb.size, vb))
print(pcall(vf.tell, vf))
print(pcall(ob.print, ob, vb))
print(pcall(Buffer.new().push, Buffer.new(), vb))
