/*
 * Takes Fichier_entier from ouvrir() to valider() or abandonner() and checks the target and its
 * folder after each ending. Failures come back as values: ouvrir() returns a code that tells why,
 * and valider() returns false. Bytes are written with stdio on the stream given by flux(), so an
 * error may appear only when that stream is emptied. The same object can be opened again once a
 * run has ended.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fichier_entier/fichier_entier.hpp"
#include "tests/support.hpp"

namespace {

mode_t mode_de(const std::string& c)
{
    struct stat st;
    return ::stat(c.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// True means that stdio took all the bytes, not that they reached the disk: valider() has the last
// word.
bool ecrire_flux(Fichier_entier& f, const std::string& s)
{
    return std::fwrite(s.data(), 1, s.size(), f.flux()) == s.size();
}

}  // namespace

TEST(FichierEntier, TheTargetChangesOnlyWhenTheWholeFileIsValidated)
{
    const std::string d = dossier_test();
    const std::string c = chemin_test("rom.bin");
    ecrire(c, "ancien");
    ::chmod(c.c_str(), 0604);
    Fichier_entier f(".essai-");
    ASSERT_EQ(f.ouvrir(c), Fichier_entier::ouverte);
    EXPECT_FALSE(f.direct());
    ASSERT_TRUE(ecrire_flux(f, "nouveau"));
    EXPECT_EQ(lire(c), "ancien");
    // The temporary sits in the target's own folder under the prefix given to the constructor,
    // which is how it is counted here.
    EXPECT_EQ(noms_dans(d, ".essai-").size(), 1u);
    EXPECT_TRUE(f.valider());
    EXPECT_EQ(lire(c), "nouveau");
    EXPECT_EQ(mode_de(c), 0604u);
    EXPECT_EQ(noms_dans(d), std::vector<std::string>{"rom.bin"});

    // Dropped, or destroyed without valider(): the file stays.
    ASSERT_EQ(f.ouvrir(c), Fichier_entier::ouverte);
    ecrire_flux(f, "perdu");
    f.abandonner();
    {
        Fichier_entier g(".essai-");
        ASSERT_EQ(g.ouvrir(c), Fichier_entier::ouverte);
        ecrire_flux(g, "perdu aussi");
    }
    EXPECT_EQ(lire(c), "nouveau");
    EXPECT_EQ(noms_dans(d), std::vector<std::string>{"rom.bin"});
}

TEST(FichierEntier, WhatCannotBeOpenedIsToldApart)
{
    const std::string c = chemin_test("vieux.bin");
    ecrire(c, "vieux");
    const std::string lien = chemin_test("lien.bin");
    ASSERT_EQ(::symlink("vieux.bin", lien.c_str()), 0);
    struct Cas {
        std::string nom;
        bool sans_fichier_neuf;  // no new descriptor may be made
        Fichier_entier::Ouverture attendu;
    };
    // With no descriptor left, a file that exists, even reached through a link, gives
    // sans_temporaire, while a free name gives impossible.
    const std::vector<Cas> cas = {
        {c, true, Fichier_entier::sans_temporaire},
        {lien, true, Fichier_entier::sans_temporaire},
        {chemin_test("neuf.bin"), true, Fichier_entier::impossible},
        {chemin_test("absent/neuf.bin"), false, Fichier_entier::impossible},
        {chemin_test("vieux.bin/x"), false, Fichier_entier::impossible},
        {dossier_test(), false, Fichier_entier::impossible},
        {"", false, Fichier_entier::impossible},
        {"/dev/null", false, Fichier_entier::ouverte},
    };
    for (const Cas& k : cas) {
        Fichier_entier f(".essai-");
        Fichier_entier::Ouverture o;
        {
            // Held by pointer so that the limit applies to chosen cases only, and ends before the
            // result is checked.
            std::unique_ptr<Sans_descripteur> limite;
            if (k.sans_fichier_neuf) limite = std::make_unique<Sans_descripteur>();
            o = f.ouvrir(k.nom);
        }
        EXPECT_EQ(o, k.attendu) << k.nom;
    }
    EXPECT_EQ(lire(c), "vieux");
    // vieux.bin and its link: neither neuf.bin nor a temporary was left.
    EXPECT_EQ(noms_dans(dossier_test()).size(), 2u);
}

TEST(FichierEntier, DevicesAreWrittenDirectly)
{
    Fichier_entier f(".essai-");
    ASSERT_EQ(f.ouvrir("/dev/full"), Fichier_entier::ouverte);
    EXPECT_TRUE(f.direct());
    ecrire_flux(f, "abc");
    // The three bytes can wait in the buffer until here, so the full device shows in this result.
    EXPECT_FALSE(f.valider());
}

TEST(FichierEntier, AFullDiskLeavesTheOldFile)
{
    const std::string c = chemin_test("garde.bin");
    ecrire(c, std::string(3000, 'a'));
    Fichier_entier f(".essai-");
    ASSERT_EQ(f.ouvrir(c), Fichier_entier::ouverte);
    bool ecrit, valide;
    {
        Limite_taille plein(1024);
        // 4096 bytes pass the limit of 1024, in fwrite or later when valider() empties the buffer;
        // either way valide ends up false. After a short write valider() is not called, since it
        // could put a truncated file in place.
        ecrit = ecrire_flux(f, std::string(4096, 'b'));
        valide = ecrit && f.valider();
    }
    // Reached whether the write or valider() failed, and after the limit is lifted.
    f.abandonner();
    EXPECT_FALSE(valide);
    EXPECT_EQ(lire(c), std::string(3000, 'a'));
    EXPECT_EQ(noms_dans(dossier_test()), std::vector<std::string>{"garde.bin"});
}

TEST(FichierEntier, SameFileIsToldByDeviceAndInode)
{
    const std::string a = chemin_test("a.bin");
    const std::string b = chemin_test("b.bin");
    ecrire(a, "A");
    ecrire(b, "A");
    const std::string dur = chemin_test("dur.bin");
    ASSERT_EQ(::link(a.c_str(), dur.c_str()), 0);
    EXPECT_TRUE(meme_fichier(a.c_str(), dur.c_str()));
    EXPECT_FALSE(meme_fichier(a.c_str(), b.c_str()));
    EXPECT_FALSE(meme_fichier("/dev/null", "/dev/null"));  // names: only files are compared
    std::FILE* f = std::fopen(dur.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // This form takes an open descriptor: the file was opened as dur.bin and is recognised under
    // its other name.
    EXPECT_TRUE(meme_fichier(a.c_str(), fileno(f)));
    EXPECT_FALSE(meme_fichier(b.c_str(), fileno(f)));
    std::fclose(f);
}
