-- supprimer_mots on failure: the output is replaced only by a finished run.
-- The word list missing or a directory: the text, also as its own output, stays.
supprimer_mots("t.txt", "t.txt", "absente.lst")
supprimer_mots("t.txt", "garde.txt", "dossier")
-- A full disk is reported.
supprimer_mots("t.txt", "/dev/full", "mots.txt")
-- Input and output named alike still work in place.
supprimer_mots("t.txt", "t.txt", "mots.txt")
local p = io.popen("ls -A")
print((p:read("*a"):gsub("\n", " ")))
p:close()
