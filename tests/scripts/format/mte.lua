-- optimiser_mte: the strings chosen, their lines, the refusals.
optimiser_mte("texte.txt", "mte.txt", 10, 8, 100)
optimiser_mte("texte.txt", "mte_r1.txt", 6, 5, 40, 1)
-- With R = 1 and M = 3: aaa (count 2, score 4) beats aa (count 3, score 3).
optimiser_mte("aaaa.txt", "aaaa_mte.txt", 5, 3, 100, 1)
-- The whole phrase first; then nothing is left.
optimiser_mte("lettres.txt", "lettres_mte.txt", 5, 10, 1000)
-- Accented Latin-1 bytes are ordinary letters; CR LF line ends read as line feeds.
optimiser_mte("latin1.txt", "latin1_mte.txt", 3, 12, 100)
-- Only the low 16 bits of K and M: 65537 is 1, 65546 is 10.
optimiser_mte("lettres.txt", "bas.txt", 65537, 65546, 1000, 2)
-- Refusals: nothing is opened.
optimiser_mte("texte.txt", "refus.txt", 5, 8, 100, 3)
optimiser_mte("texte.txt", "refus.txt", 0, 8, 100)
optimiser_mte("texte.txt", "refus.txt", 65536, 8, 100)
optimiser_mte("texte.txt", "refus.txt", 5, 2, 100)
optimiser_mte("texte.txt", "refus.txt", 5, 1, 100, 1)
print(io.open("refus.txt") == nil)
-- A missing source: the destination is not created.
optimiser_mte("absent.txt", "jamais.txt", 5, 8, 100)
print(io.open("jamais.txt") == nil)
-- Nothing but tags and short runs: the destination stays empty.
optimiser_mte("vide.txt", "vide_mte.txt", 5, 8, 100)
print(pcall(optimiser_mte, "texte.txt", "x.txt", 5, 8))
print(pcall(optimiser_mte, "texte.txt", "x.txt", 5, 8, 100, "deux"))
