-- Bytes that a Fichier holds reach the file before anything else looks at
-- it: a tool, another handle, Lua's io, a program; and at os.exit.
local function octets(nom)
  local h = io.open(nom, "rb") local s = h:read("*a") h:close()
  local t = {} for i = 1, #s do t[#t + 1] = string.format("%02X", s:byte(i)) end
  return table.concat(t, " ")
end
local w = io.open("rom.bin", "wb") w:write(string.rep(".", 16)) w:close()
w = io.open("orig.bin", "wb") w:write(string.rep(".", 16)) w:close()

local rom = Fichier.new()
rom:open("rom.bin", "rb+")
local p = Pointeur.new(0, 0x414243, 3)
rom:seek(4, 0) p:ecrire(rom)
-- The tool reads the ROM as the script left it.
creer_patch("orig.bin", "rom.bin", "p.ips")
print(octets("p.ips"))

-- Lua's io and a handle opened afterwards see the writes, the one past the
-- end too; reads of the writer stop at the size of its last seek.
rom:seek(16, 0) rom:put(0x5A)
print(octets("rom.bin"))
local autre = Fichier.new() autre:open("rom.bin", "rb")
autre:seek(0, 2) print(autre:tell())
rom:seek(15, 0) rom:put(0x59) rom:put(0x58)
local b = Buffer.new() rom:seek(14, 0) rom:read(b, 10) print(b:size())
rom:put(0x57)
-- A program started from the script sees them too.
print(os.execute("test $(wc -c < rom.bin) -eq 18"))

-- The file sink and its view write through one buffer, in order.
local o = Output.new("Fichier", "sink.txt", "w")
local v = o:get_fichier()
o:print("abcdef")
v:seek(2, 0) v:put(0x43)
o:print("gh")
v:seek(0, 2) print(v:tell())
o:print("!")

-- os.exit does not close the Lua state: what the files still hold is
-- written by the exit itself.
rom:seek(0, 0) rom:put(0x30)
os.exit(0)
