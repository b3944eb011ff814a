-- A full disk (/dev/full): the call that finds the write error raises it.
local b = Buffer.new()
for i = 1, 10 do b:push(65) end
local gros = Buffer.new()
for i = 1, 70000 do gros:push(66) end

local f = Fichier.new()
f:open("/dev/full", "wb")
f:write(b)                      -- held by the stream for now
print(pcall(f.seek, f, 0, 0))   -- the seek sends it
print(pcall(f.write, f, gros))  -- more than the stream holds
f:write(b)
print(pcall(f.close, f))        -- close sends the rest
print(pcall(f.close, f))        -- nothing left to say

f:open("/dev/full", "wb")
print(pcall(function() for i = 1, 100000 do f:put(67) end end))
f:close()

local p = Pointeur.new(1, 0x41424344, 4)
f:open("/dev/full", "wb")
print(pcall(function() for i = 1, 100000 do p:ecrire(f) end end))
f:close()

local o = Output.new("Fichier", "/dev/full", "w")
print(pcall(function() for i = 1, 100000 do o:print("abc") end end))
o:print("lost")
o = nil
collectgarbage()                -- the collector prints what close found

local g = Fichier.new()
g:open("/dev/full", "wb")
g:put(1)
g = nil
collectgarbage()
print("fin")
