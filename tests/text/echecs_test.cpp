// The text tools on failure: a run that stops leaves every file as it was,
// reports why, and is recorded as a failure.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "data/echec.hpp"
#include "tests/support.hpp"
#include "tests/text/console.hpp"
#include "text/fixe.hpp"
#include "text/supprimer_mots.hpp"

namespace {

// The files of a run, in the test's own folder.
class Echecs : public testing::Test {
protected:
    // Only the paths are set here; each test writes the files it needs. The failure mark outlives
    // a run, so one left by an earlier test must be cleared first.
    void SetUp() override
    {
        dossier = dossier_test();
        rom = dossier + "jeu.rom";
        table = dossier + "jeu.tbl";
        texte = dossier + "noms.txt";
        effacer_echec();
    }
    // No temporary file left beside the outputs.
    std::size_t temporaires() const { return noms_dans(dossier, ".tavrel-").size(); }

    // File names are appended to dossier directly, so it has to end with a separator.
    std::string dossier, rom, table, texte;
};

// The six-parameter pointer type picks the wrappers of console.hpp: the tools of the same name
// take an Output as well and do not match. The result is what the run printed.
std::string lancer(void (*outil)(const char*, const char*, const char*, std::int32_t, std::int32_t, std::int32_t),
                   const std::string& rom, const std::string& table, const std::string& texte, int offset,
                   int nombre, int taille)
{
    return console_de([&] { outil(rom.c_str(), table.c_str(), texte.c_str(), offset, nombre, taille); });
}

// The end line is printed whether the run succeeded or not. Searching for a message joined to it
// shows that the message was the last thing said before the end.
const std::string fin_insertion = "Insertion fixe terminée !\n\n";
const std::string fin_extraction = "Extraction fixe terminée !\n\n";

TEST_F(Echecs, ExtractionRefusalsLeaveTheOldText)
{
    ecrire(rom, "ABABAB");
    ecrire(table, "41=A\n42=B\n");
    // Each row has one bad value and two good ones, so the message can only come from that value.
    // The ROM holds six bytes, which puts offset 7 outside it.
    struct Cas {
        int offset, nombre, taille;
        const char* message;
    } cas[] = {
        {7, 1, 1, "Erreur, l'emplacement du texte est situé hors de la rom\n"},
        {0, -1, 1, "Erreur, le nombre de mots est négatif\n"},
        {0, 1, -1, "Erreur, la taille des mots est négative\n"},
    };
    for (const Cas& c : cas) {
        // Both the old text and the mark are set anew for each row, so one row's result cannot
        // pass for the next one's.
        ecrire(texte, "ancien\n");
        effacer_echec();
        const std::string console = lancer(extraire_fixe, rom, table, texte, c.offset, c.nombre, c.taille);
        EXPECT_NE(console.find(std::string(c.message) + fin_extraction), std::string::npos) << c.message;
        EXPECT_EQ(lire(texte), "ancien\n") << c.message;
        EXPECT_TRUE(echec_signale()) << c.message;
        EXPECT_EQ(temporaires(), 0u);
    }
    // A finished run replaces it, and is no failure.
    effacer_echec();
    // Two words of three units use the six bytes exactly: ABA, then BAB.
    lancer(extraire_fixe, rom, table, texte, 0, 2, 3);
    EXPECT_EQ(lire(texte), "ABA\nBAB\n");
    EXPECT_FALSE(echec_signale());
}

TEST_F(Echecs, ATextNamedLikeAnInputIsRefusedBeforeAnythingIsWritten)
{
    ecrire(rom, "ABAB");
    ecrire(table, "41=A\n42=B\n");
    // The link's target is relative, so it is resolved from the link's own folder and leads to the
    // ROM.
    ASSERT_EQ(::symlink("jeu.rom", (dossier + "lien.rom").c_str()), 0);
    // An input named by the same path, by another spelling of it and through a link: comparing the
    // paths as text would catch only the first.
    for (const std::string& nom : {rom, dossier + "./jeu.tbl", dossier + "lien.rom"}) {
        effacer_echec();
        const std::string console = lancer(extraire_fixe, rom, table, nom, 0, 2, 2);
        EXPECT_NE(console.find("Erreur, le fichier \"" + nom + "\" serait à la fois lu et écrit\n" + fin_extraction),
                  std::string::npos)
            << console;
        EXPECT_TRUE(echec_signale());
    }
    EXPECT_EQ(lire(rom), "ABAB");
    EXPECT_EQ(lire(table), "41=A\n42=B\n");
    EXPECT_EQ(temporaires(), 0u);
}

TEST_F(Echecs, InsertedBlockLargerThanTheRomIsRefused)
{
    ecrire(table, "41=A\n5F=_\n");
    // Here rom is what the file must hold after the run, and an empty message means that the run
    // succeeds. Word n ends at offset + n * taille, which may equal the ROM's 10 bytes but not
    // pass them: from 0, words of 4 end at 4, 8 and 12, so word 3 is refused; from 5, words of 5
    // end at 10 and 15, so word 2 is.
    struct Cas {
        std::string mots;
        int offset, nombre, taille;
        std::string rom, message;
    } cas[] = {
        // A huge word size fills a short word with filler units.
        {"A\n", 0, 1, 2147483647, "..........", "Le mot 1 est trop court\nErreur, le bloc inséré dépasse la taille de la rom au mot 1\n"},
        {"AAAA\nAAAA\nAAAA\n", 0, 3, 4, "..........", "Erreur, le bloc inséré dépasse la taille de la rom au mot 3\n"},
        // As large as the ROM: accepted; past its end, never grown.
        {"AAAAA\nAAAAA\n", 0, 2, 5, "AAAAAAAAAA", ""},
        {"AAAAA\nAAAAA\n", 5, 2, 5, "..........", "Erreur, le bloc inséré dépasse la taille de la rom au mot 2\n"},
        {"AAAAA\nAAAAA\n", 10, 2, 5, "..........", "Erreur, le bloc inséré dépasse la taille de la rom au mot 1\n"},
    };
    for (const Cas& c : cas) {
        ecrire(rom, "..........");
        ecrire(texte, c.mots);
        effacer_echec();
        const std::string console = lancer(inserer_fixe, rom, table, texte, c.offset, c.nombre, c.taille);
        EXPECT_NE(console.find(c.message + fin_insertion), std::string::npos) << console;
        // Refused rows expect ten dots even where the first words had room: no part of the block
        // may reach the file.
        EXPECT_EQ(lire(rom), c.rom) << c.message;
        EXPECT_EQ(echec_signale(), !c.message.empty()) << c.message;
    }
    // Without a filler in the table, no message is printed for units that could never fit.
    ecrire(table, "41=A\n");
    ecrire(rom, "..........");
    ecrire(texte, "A\n");
    // The whole console is compared, not searched, so one extra line for a missing filler would
    // fail the test.
    EXPECT_EQ(lancer(inserer_fixe, rom, table, texte, 0, 1, 2147483647),
              "Insertion fixe du fichier '" + texte + "' dans le fichier '" + rom + "'...\n"
              "Le mot 1 est trop court\nErreur, le bloc inséré dépasse la taille de la rom au mot 1\n" + fin_insertion);
    EXPECT_EQ(lire(rom), "..........");
}

TEST_F(Echecs, AFullDiskIsReported)
{
    ecrire(table, "41=A\n5F=_\n");
    const std::string plein = "Impossible d'écrire dans le fichier \"/dev/full\"\n";
    ecrire(rom, std::string(4000, 'A'));
    // /dev/full can be opened, but writes to it fail for lack of space. The 1000 words of 4 units
    // match the 4000-byte ROM, so the extraction itself has nothing to refuse.
    std::string console = lancer(extraire_fixe, rom, table, "/dev/full", 0, 1000, 4);
    EXPECT_NE(console.find(plein + fin_extraction), std::string::npos) << console;
    EXPECT_TRUE(echec_signale());

    // A new ROM that cannot be written whole leaves the old one.
    ecrire(rom, std::string(3000, '.'));
    // One word of 2000 units fits the 3000-byte ROM and passes the block check; it is writing the
    // whole ROM that goes over the 2048-byte limit.
    ecrire(texte, std::string(2000, 'A'));
    effacer_echec();
    {
        // Kept in its own block so that the limit ends before the test writes its next, larger
        // files.
        Limite_taille limite(2048);
        console = lancer(inserer_fixe, rom, table, texte, 0, 1, 2000);
    }
    EXPECT_NE(console.find("Impossible d'écrire dans le fichier \"" + rom + "\"\n" + fin_insertion), std::string::npos)
        << console;
    EXPECT_TRUE(echec_signale());
    EXPECT_EQ(lire(rom), std::string(3000, '.'));
    EXPECT_EQ(temporaires(), 0u);

    // A text that cannot be written whole leaves the old one.
    ecrire(rom, std::string(9000, 'A'));
    ecrire(texte, "ancien\n");
    effacer_echec();
    {
        // 3000 words of 3 letters, each with its line end, make 12000 bytes of text, well over the
        // limit.
        Limite_taille limite(4096);
        console = lancer(extraire_fixe, rom, table, texte, 0, 3000, 3);
    }
    EXPECT_NE(console.find("Impossible d'écrire dans le fichier \"" + texte + "\"\n" + fin_extraction),
              std::string::npos)
        << console;
    EXPECT_EQ(lire(texte), "ancien\n");
    EXPECT_EQ(temporaires(), 0u);
    EXPECT_TRUE(echec_signale());
}

TEST_F(Echecs, WordRemovalReplacesItsOutputOnlyAtTheEnd)
{
    const std::string in = dossier + "t.txt", out = dossier + "sortie.txt", liste = dossier + "mots.lst";
    ecrire(in, "la tour\n");
    ecrire(out, "sortie d'avant\n");
    ecrire(liste, "tour\n");
    const std::string fin = "Suppression terminée !\n\n";
    // Two lists that cannot be read: a path with no file, and the folder itself.
    for (const std::string& absente : {dossier + "absente.lst", dossier}) {
        effacer_echec();
        const std::string console = console_de([&] {
            // With the input named as its own output, opening the output before the list is read
            // would already destroy the text.
            supprimer_mots(in.c_str(), in.c_str(), absente.c_str());
            supprimer_mots(in.c_str(), out.c_str(), absente.c_str());
        });
        EXPECT_NE(console.find("fopen_error : Impossible d'ouvrir le fichier \"" + absente + "\"\n" + fin),
                  std::string::npos);
        EXPECT_EQ(lire(in), "la tour\n");
        EXPECT_EQ(lire(out), "sortie d'avant\n");
        EXPECT_TRUE(echec_signale());
    }

    // Too large to be written: the old output stays, no temporary behind.
    ecrire(in, std::string(3000, 'x') + " tour " + std::string(3000, 'y'));
    effacer_echec();
    const std::string console = console_de([&] {
        // Both runs share the limit. The x and y runs alone are 6000 bytes, so the first output
        // passes 4096; the second fails on the device.
        Limite_taille limite(4096);
        supprimer_mots(in.c_str(), out.c_str(), liste.c_str());
        supprimer_mots(in.c_str(), "/dev/full", liste.c_str());
    });
    EXPECT_NE(console.find("Impossible d'écrire dans le fichier \"" + out + "\"\n" + fin), std::string::npos);
    EXPECT_NE(console.find("Impossible d'écrire dans le fichier \"/dev/full\"\n" + fin), std::string::npos);
    EXPECT_EQ(lire(out), "sortie d'avant\n");
    EXPECT_EQ(temporaires(), 0u);
    EXPECT_TRUE(echec_signale());

    // Notices about words are no failure.
    ecrire(in, "la tour\n");
    ecrire(liste, "absent\n");
    effacer_echec();
    // A listed word that the text lacks still gives a finished run: the output is replaced by a
    // copy of the input.
    console_de([&] { supprimer_mots(in.c_str(), out.c_str(), liste.c_str()); });
    EXPECT_EQ(lire(out), "la tour\n");
    EXPECT_FALSE(echec_signale());
}

}  // namespace
