/*
 * Writes text through Remplacement into the test's folder, then reads the target back and lists
 * the folder to see what the run left. A run opens a target, takes writes and ends with valider(),
 * which puts the text under the target's name; leaving the scope or calling abandonner() before
 * that keeps the older file and removes the temporary. Links, devices and targets that cannot be
 * opened each follow their own path. The last tests compare files by identity and look for the
 * call in which Fichier and the sinks report a full device.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <string>
#include <vector>

#include "data/output.hpp"
#include "data/remplacement.hpp"
#include "tests/support.hpp"

namespace {

// The test's own folder: names inside it are free to choose.
class Remplacer : public testing::Test {
protected:
    void SetUp() override { dossier = dossier_test(); }

    // Keeps the permission bits with setuid, setgid and sticky, and drops the file type. stat()
    // follows links, so a link gives the mode of its file; a failed call gives 0.
    static mode_t mode_de(const std::string& c)
    {
        struct stat st;
        return ::stat(c.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    std::string dossier;
};

// The mask can be read only by setting it, so it goes to 0 and is put back at once. It belongs to
// the whole process: a file created by another thread between the two calls would get too wide a
// mode.
mode_t umask_courant()
{
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

void ecrire_texte(Fichier& f, const std::string& s) { f.ecrire(s.data(), s.size()); }

}  // namespace

TEST_F(Remplacer, ANewFileAppearsOnlyWhenTheRunIsValidated)
{
    const std::string c = chemin_test("neuf.txt");
    {
        Remplacement r(c.c_str());
        ecrire_texte(r, "abc");
        EXPECT_EQ(r.chemin(), c);  // messages name the file as given
        EXPECT_FALSE(r.en_place());
        EXPECT_EQ(::access(c.c_str(), F_OK), -1);  // nothing yet under the target's name
        r.valider();
    }
    EXPECT_EQ(lire(c), "abc");
    // The mode a plain creation gives: under a umask of 022, 0666 & ~022 is 0644.
    EXPECT_EQ(mode_de(c), 0666 & ~umask_courant());
    EXPECT_EQ(noms_dans(dossier), std::vector<std::string>{"neuf.txt"});
}

TEST_F(Remplacer, AReplacedFileKeepsItsMode)
{
    const std::string c = chemin_test("vieux.txt");
    ecrire(c, "ancien contenu");
    ::chmod(c.c_str(), 0640);
    {
        Remplacement r(c.c_str(), "w");
        ecrire_texte(r, "nouveau");
        EXPECT_EQ(lire(c), "ancien contenu");  // untouched while the run goes on
        r.valider();
    }
    EXPECT_EQ(lire(c), "nouveau");
    // Under the common umask of 022 a new file would get 0644, so 0640 shows that the mode came
    // from the old file.
    EXPECT_EQ(mode_de(c), 0640u);
    EXPECT_EQ(noms_dans(dossier).size(), 1u);
}

TEST_F(Remplacer, AFailedRunLeavesTheOldFileAndNoTemporary)
{
    const std::string c = chemin_test("garde.txt");
    ecrire(c, "a garder");
    // Destroyed without validation: an early return.
    {
        Remplacement r(c.c_str());
        // More than a usual stdio buffer holds, so that some bytes should already be on disk when
        // the run is dropped.
        ecrire_texte(r, std::string(100000, 'x'));
    }
    EXPECT_EQ(lire(c), "a garder");
    EXPECT_EQ(noms_dans(dossier), std::vector<std::string>{"garde.txt"});

    // An error that leaves the run.
    try {
        Remplacement r(c.c_str());
        ecrire_texte(r, "moitié");
        // Unwinding destroys r before the handler is entered, so the checks below see what the
        // destructor left.
        throw error("arrêt");
    } catch (const error&) {
    }
    EXPECT_EQ(lire(c), "a garder");
    EXPECT_EQ(noms_dans(dossier), std::vector<std::string>{"garde.txt"});

    // Dropped explicitly, then the object used again for a finished run.
    Remplacement r(c.c_str());
    ecrire_texte(r, "perdu");
    r.abandonner();
    EXPECT_EQ(noms_dans(dossier), std::vector<std::string>{"garde.txt"});
    r.ouvrir(c.c_str());
    ecrire_texte(r, "second");
    r.valider();
    EXPECT_EQ(lire(c), "second");
}

TEST_F(Remplacer, NoRoomBesideAFileRefusesTheRunAndKeepsTheFile)
{
    // An output that is not made leaves the older file as it was.
    const std::string c = chemin_test("ancien.ips");
    ecrire(c, "PATCH...EOF");
    {
        Remplacement r(c.c_str());
        ecrire_texte(r, "PAT");
    }
    EXPECT_EQ(lire(c), "PATCH...EOF");
    // No temporary file can be made: never written in place. A name not
    // taken yet keeps the open error.
    const std::string neuf = chemin_test("neuf.ips");
    // The exceptions are read once descriptors are back: the sanitizers' own
    // checks of a virtual call need one.
    std::exception_ptr refus_e, absent_e;
    {
        // Holds until the end of the block, so that both constructors fail for want of a
        // descriptor while lire() and noms_dans() below can open files again.
        Sans_descripteur plein;
        try {
            Remplacement r(c.c_str());
        } catch (...) {
            refus_e = std::current_exception();
        }
        try {
            Output_remplacement o(neuf.c_str(), "w");
        } catch (...) {
            absent_e = std::current_exception();
        }
    }
    // Throws the kept exception again so that its text is read like that of a direct throw. The
    // pointer is null if a constructor did not throw, and rethrowing null is undefined behaviour,
    // hence the test on e.
    const auto texte = [](std::exception_ptr e) {
        return texte_exception<error>([&] {
            if (e) std::rethrow_exception(e);
        });
    };
    const std::string refus = texte(refus_e), absent = texte(absent_e);
    // No "fopen_error : " in front, unlike the next text: a file that exists but has no room
    // beside it is told apart from a name that cannot be opened.
    EXPECT_EQ(refus, "Impossible de créer un fichier temporaire à côté de \"" + c + "\"");
    EXPECT_EQ(absent, "fopen_error : Impossible d'ouvrir le fichier \"" + neuf + "\"");
    EXPECT_EQ(lire(c), "PATCH...EOF");
    EXPECT_EQ(noms_dans(dossier), std::vector<std::string>{"ancien.ips"});
}

TEST_F(Remplacer, ALinkIsFollowedToItsFile)
{
    const std::string sous = chemin_test("sous/");
    ::mkdir(sous.c_str(), 0777);
    const std::string vrai = sous + "vrai.txt";
    ecrire(vrai, "avant");
    ::chmod(vrai.c_str(), 0604);
    const std::string lien = chemin_test("lien.txt");
    // The text of the link is relative, so it is resolved from the folder of the link and not from
    // the working directory.
    ASSERT_EQ(::symlink("sous/vrai.txt", lien.c_str()), 0);
    {
        Remplacement r(lien.c_str());
        ecrire_texte(r, "après");
        r.valider();
    }
    struct stat st;
    // lstat() looks at the link itself. A temporary renamed onto the link's name would have turned
    // it into a regular file.
    ASSERT_EQ(::lstat(lien.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(lire(vrai), "après");
    EXPECT_EQ(mode_de(vrai), 0604u);
    EXPECT_EQ(noms_dans(sous), std::vector<std::string>{"vrai.txt"});
    // The subfolder and the link: no temporary was left on the link's side either.
    EXPECT_EQ(noms_dans(dossier).size(), 2u);

    // A dangling link creates the file it names.
    const std::string pendant = chemin_test("pendant.txt");
    ASSERT_EQ(::symlink("sous/cree.txt", pendant.c_str()), 0);
    {
        Remplacement r(pendant.c_str());
        ecrire_texte(r, "créé");
        r.valider();
    }
    EXPECT_EQ(lire(sous + "cree.txt"), "créé");
    ::unlink((sous + "cree.txt").c_str());
    ::unlink(vrai.c_str());
    ::rmdir(sous.c_str());
}

TEST_F(Remplacer, DevicesAreWrittenInPlace)
{
    {
        Remplacement r("/dev/null");
        // Renaming a finished file onto a device's name would replace the device, so the bytes go
        // straight to it.
        EXPECT_TRUE(r.en_place());
        ecrire_texte(r, "rien");
        r.valider();
    }
    // A full device: the error names it, whichever call finds it.
    {
        Remplacement r("/dev/full");
        ecrire_texte(r, "abc");
        // Three bytes fit in the stream's buffer, so the write before passes and the device
        // refuses them when valider() empties it. The failed run still closes the file.
        EXPECT_EQ(texte_exception<error>([&] { r.valider(); }), "Impossible d'écrire dans le fichier \"/dev/full\"");
        EXPECT_FALSE(r.is_open());
    }
    {
        Remplacement r("/dev/full");
        EXPECT_EQ(texte_exception<error>([&] {
                      // 1 << 20 is 1,048,576 bytes, enough to fill the buffer, so put() itself
                      // meets the error before any valider().
                      for (int i = 0; i < 1 << 20; ++i) r.put('x');
                  }),
                  "Impossible d'écrire dans le fichier \"/dev/full\"");
    }
    {
        Output_remplacement o("/dev/full");
        EXPECT_EQ(texte_exception<error>([&] { o << std::string(1 << 20, 'y'); }),
                  "Impossible d'écrire dans le fichier \"/dev/full\"");
    }
}

TEST_F(Remplacer, OpeningErrorsNameTheFileAsGiven)
{
    const std::string absent = chemin_test("nulle/part.txt");
    EXPECT_EQ(texte_exception<error>([&] { Remplacement r(absent.c_str()); }),
              "fopen_error : Impossible d'ouvrir le fichier \"" + absent + "\"");
    EXPECT_EQ(texte_exception<error>([&] { Remplacement r(dossier.c_str()); }),
              "fopen_error : Impossible d'ouvrir le fichier \"" + dossier + "\"");
    EXPECT_EQ(texte_exception<error>([&] { Remplacement r(""); }), "fopen_error : Impossible d'ouvrir le fichier \"\"");
    // A trailing slash asks for a folder, so no regular file may be created under the name without
    // it.
    const std::string slash = chemin_test("pas_un_dossier/");
    EXPECT_EQ(texte_exception<error>([&] { Remplacement r(slash.c_str()); }),
              "fopen_error : Impossible d'ouvrir le fichier \"" + slash + "\"");
    EXPECT_EQ(texte_exception<error>([&] { Output_remplacement o(absent.c_str()); }),
              "fopen_error : Impossible d'ouvrir le fichier \"" + absent + "\"");
    // Root passes over permission bits and could open the file. For other users the refusal
    // matters because a rename needs write access to the folder, not to the file: a read-only file
    // could otherwise be replaced.
    if (::geteuid() != 0) {
        const std::string seul = chemin_test("lecture_seule.txt");
        ecrire(seul, "protégé");
        ::chmod(seul.c_str(), 0444);
        EXPECT_EQ(texte_exception<error>([&] { Remplacement r(seul.c_str()); }),
                  "fopen_error : Impossible d'ouvrir le fichier \"" + seul + "\"");
        EXPECT_EQ(lire(seul), "protégé");
    }
    // One name if the read-only case ran, none for root: the refused openings left nothing behind.
    EXPECT_TRUE(noms_dans(dossier).size() <= 1u);
}

TEST_F(Remplacer, SameFileIsToldByDeviceAndInode)
{
    const std::string a = chemin_test("a.bin");
    const std::string b = chemin_test("b.bin");
    ecrire(a, "A");
    ecrire(b, "A");
    const std::string detour = dossier + "./a.bin";
    const std::string lien = chemin_test("l.bin");
    ASSERT_EQ(::symlink("a.bin", lien.c_str()), 0);
    const std::string dur = chemin_test("dur.bin");
    // A hard link is a second name of the same inode, which no comparison of paths, even resolved
    // ones, would reveal.
    ASSERT_EQ(::link(a.c_str(), dur.c_str()), 0);

    EXPECT_TRUE(meme_fichier(a.c_str(), detour.c_str()));
    EXPECT_TRUE(meme_fichier(a.c_str(), lien.c_str()));
    EXPECT_TRUE(meme_fichier(a.c_str(), dur.c_str()));
    EXPECT_FALSE(meme_fichier(a.c_str(), b.c_str()));  // same bytes, another file
    EXPECT_FALSE(meme_fichier(a.c_str(), chemin_test("absent").c_str()));
    EXPECT_FALSE(meme_fichier("/dev/null", "/dev/null"));  // only files are compared

    Remplacement r(lien.c_str());
    // The run was opened through the link, yet it is compared by the file the link leads to.
    EXPECT_TRUE(r.meme_fichier(a.c_str()));
    EXPECT_FALSE(r.meme_fichier(b.c_str()));
    Remplacement n(chemin_test("nouveau").c_str());
    // The target does not exist yet, so it has no inode that could match.
    EXPECT_FALSE(n.meme_fichier(a.c_str()));
}

// /dev/full opens normally and refuses bytes when they leave the stdio buffer. Each block
// therefore reaches the error through another call: a large write, a seek or close that empties
// the buffer, or small writes repeated until it fills.
TEST(FichierEcriture, AFullDiskIsReportedByTheCallThatFindsIt)
{
    const std::string plein = "Impossible d'écrire dans le fichier \"/dev/full\"";
    Buffer gros;
    gros.push(std::string(1 << 16, 'z'));
    {
        Fichier f("/dev/full", "wb");
        EXPECT_EQ(texte_exception<error>([&] { f.write(gros); }), plein);
    }
    {
        Fichier f("/dev/full", "wb");
        f.put('a');
        // Moving the position first sends out the pending 'a', so the seek reports the lost byte.
        EXPECT_EQ(texte_exception<error>([&] { f.seek(0, 0); }), plein);
    }
    {
        Fichier f("/dev/full", "wb");
        f.put('a');
        EXPECT_EQ(texte_exception<error>([&] { f.close(); }), plein);
        EXPECT_FALSE(f.is_open());
        // The failed close has already let go of the file, so a second one finds nothing to do and
        // must not report the error again.
        EXPECT_NO_THROW(f.close());
    }
    {
        Fichier f("/dev/full", "wb");
        EXPECT_EQ(texte_exception<error>([&] {
                      for (int i = 0; i < 1 << 20; ++i) f.printf("%d", i);
                  }),
                  plein);
    }
    {
        Output_fichier o("/dev/full", "w");
        EXPECT_EQ(texte_exception<error>([&] {
                      for (int i = 0; i < 1 << 20; ++i) o << 'c';
                  }),
                  plein);
    }
    // Nothing written, nothing to report.
    {
        Fichier f("/dev/full", "wb");
        EXPECT_NO_THROW(f.close());
    }
}
