-- Buffers, files and sinks at work on a small file of our own.
local rom = Fichier.new()
rom:open("demo.bin", "wb")
local b = Buffer.new()
for i = 0, 31 do b:push(andB(i * 7, 0xFF)) end
b:push("TAVREL")
rom:write(b)
rom:close()

rom:open("demo.bin", "rb+")
rom:seek(-6, 2)
local nom = Buffer.new()
rom:read(nom, 6)
print("Lu en fin de fichier : " .. nom:size() .. " octets")
rom:seek(0, 0)
rom:put(0xFF)
rom:close()

local out = Output.new("Fichier", "demo.txt", "w")
out:print("Premier octet : ") out:print(0xFF) out:print(10, "char")
out:print(nom) out:print(10, "char")

local mem = Output.new("Buffer")
mem:print("Octets en hexadécimal :")
rom:open("demo.bin", "rb")
-- (a text that reads as a number prints as a number: keep the brackets)
for i = 1, 8 do mem:print(string.format(" [%02X]", rom:get())) end
mem:print(10, "char")
Output.new():print(mem:get_buffer())
print(string.format("%d octets ; notB(0) = %d ; shift_l(1, 4) = %d", b:size(), notB(0), shift_l(1, 4)))
