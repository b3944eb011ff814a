#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <unistd.h>

#include "data/fichier.hpp"
#include "tests/data/fichier_temp.hpp"
#include "tests/support.hpp"

namespace {

// What a Fichier is meant to do, on a plain image of the file: the recorded
// size that reads stop at, refreshed by seek and refresh_size only; writes at
// the position (at the end when appending); gets up to the real end.
struct Modele {
    std::string image;
    std::int64_t pos = 0;
    std::int64_t size = 0;
    bool ajout = false;

    void ouvrir(const std::string& contenu, bool ajout_)
    {
        image = contenu;
        pos = 0;
        size = std::int64_t(image.size());
        ajout = ajout_;
    }
    void ecrire(const std::string& octets)
    {
        if (ajout && !octets.empty()) pos = std::int64_t(image.size());
        for (char c : octets) {
            if (pos == std::int64_t(image.size()))
                image.push_back(c);
            else
                image[std::size_t(pos)] = c;
            ++pos;
        }
    }
    int get() { return pos < std::int64_t(image.size()) ? static_cast<unsigned char>(image[std::size_t(pos++)]) : -1; }
    // False when the seek is refused.
    bool seek(std::int64_t offset, int origin)
    {
        size = std::int64_t(image.size());
        const std::int64_t cible = origin == 0 ? offset : origin == 1 ? pos + offset : size + offset;
        if (cible < 0 || cible > size) return false;
        pos = cible;
        return true;
    }
    // Up to n bytes, bounded by the recorded size when `borne`.
    std::string lire(std::int64_t n, bool borne)
    {
        if (borne) n = std::min(n, size - pos);
        n = std::min(n, std::int64_t(image.size()) - pos);
        if (n <= 0) return "";
        const std::string s = image.substr(std::size_t(pos), std::size_t(n));
        pos += n;
        return s;
    }
};

// The text as load_text makes it, written plainly: no byte-order mark, line ends made line feeds.
std::string normaliser(std::string s)
{
    if (s.compare(0, 3, "\xEF\xBB\xBF") == 0) s.erase(0, 3);
    char convention = 'L';
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n') break;
        if (s[i] == '\r') {
            if (i + 1 < s.size()) convention = s[i + 1] == '\n' ? 'D' : 'C';
            break;
        }
    }
    if (convention == 'L') return s;
    std::string t;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\r')
            t += s[i];
        else if (convention == 'C')
            t += '\n';
        else if (i + 1 < s.size())
            t += s[++i];
    }
    return t;
}

std::string texte(const Buffer& b) { return std::string(b.bytes().begin(), b.bytes().end()); }

}  // namespace

// Seeded random runs of every operation against the model. Large files and
// blocks cross the object's buffer in every way (a write that fills it, one
// larger than it, reads across its end); small bytes of CR and LF make
// load_text's conventions vary; a second handle and a plain read of the file
// check what reached the file at the points where it must have.
TEST(FichierTampon, MatchesAPlainModelOnRandomOperations)
{
    const std::string chemin = chemin_test("modele");
    const std::string octets_texte = "ab\r\n";
    for (unsigned graine = 1; graine <= 120; ++graine) {
        std::mt19937 aleas(graine);
        auto tirer = [&](std::int64_t n) { return std::int64_t(aleas() % std::uint64_t(n)); };
        const bool grand = graine % 4 == 0;
        const std::int64_t longueur_max = grand ? 300000 : 200;
        auto octets = [&](std::int64_t n) {
            std::string s(std::size_t(n), '\0');
            for (char& c : s) c = graine % 3 == 0 ? octets_texte[std::size_t(tirer(4))] : char(aleas());
            return s;
        };
        const bool ajout = graine % 10 == 7;
        std::string initial = octets(tirer(longueur_max));
        if (graine % 6 == 0) initial = "\xEF\xBB\xBF" + initial;
        ecrire(chemin, initial);

        Modele m;
        Fichier f;
        const char* mode = ajout ? "ab+" : graine % 5 == 1 ? "wb+" : "rb+";
        f.open(chemin.c_str(), mode);
        m.ouvrir(std::string(mode) == "wb+" ? "" : initial, ajout);
        Fichier autre;  // opened early: it must see the writes once they are sent
        autre.open(chemin.c_str(), "rb");

        const int nombre = grand ? 120 : 400;
        for (int op = 0; op < nombre; ++op) {
            SCOPED_TRACE("graine " + std::to_string(graine) + ", operation " + std::to_string(op));
            const std::int64_t bloc = grand && tirer(3) == 0 ? tirer(140000) : tirer(12);
            switch (tirer(16)) {
            case 0:
            case 1: {
                const std::int32_t v = std::int32_t(aleas());
                f.put(v);
                m.ecrire(std::string(1, char(v & 0xFF)));
                break;
            }
            case 2:
            case 3: ASSERT_EQ(f.get(), m.get()); break;
            case 4:
            case 5: {
                const int origine = int(tirer(3));
                const std::int64_t bout = std::int64_t(m.image.size()) + 2;
                const std::int64_t offset = tirer(2 * bout + 1) - bout;
                Modele avant = m;
                const bool ok = m.seek(offset, origine);
                if (ok) {
                    f.seek(std::int32_t(offset), origine);
                } else {
                    ASSERT_THROW(f.seek(std::int32_t(offset), origine), fseek_error);
                    const std::int64_t vu = m.size;
                    m = avant;
                    m.size = vu;  // a refused seek still looked at the size
                }
                break;
            }
            case 6: ASSERT_EQ(f.tell(), m.pos); break;
            case 7: {
                Buffer b;
                b.push(std::string("<"));
                const std::string attendu = m.lire(bloc, true);
                ASSERT_EQ(f.read(b, std::int32_t(bloc)), std::int32_t(attendu.size()));
                ASSERT_EQ(texte(b), "<" + attendu);
                break;
            }
            case 8: {
                Buffer b;
                const std::string s = octets(bloc);
                b.push(s);
                const std::int32_t compte = tirer(3) == 0 ? -1 : std::int32_t(tirer(bloc + 3));
                ASSERT_EQ(f.write(b, compte), std::int32_t(s.size()));
                m.ecrire(compte == -1 ? s : s.substr(0, std::min<std::size_t>(s.size(), std::size_t(compte))));
                break;
            }
            case 9:
                if (tirer(4) == 0) {
                    std::int32_t n = -1;
                    char* bloc_texte = f.load_text(n);
                    ASSERT_EQ(std::string(bloc_texte, std::size_t(n)), normaliser(m.image));
                    std::free(bloc_texte);
                    m.pos = std::int64_t(m.image.size());
                }
                break;
            case 10:
                ASSERT_EQ(f.refresh_size(), std::int64_t(m.image.size()));
                m.size = std::int64_t(m.image.size());
                break;
            case 11: ASSERT_EQ(f.at_end(), m.pos >= m.size); break;
            case 12: {
                std::string lu(std::size_t(bloc), '\0');
                const std::string attendu = m.lire(bloc, false);
                ASSERT_EQ(f.read_raw(&lu[0], 1, lu.size()), attendu.size());
                ASSERT_EQ(lu.substr(0, attendu.size()), attendu);
                break;
            }
            case 13: {
                const std::string s = octets(bloc);
                ASSERT_EQ(f.write_raw(s.data(), 1, s.size()), s.size());
                m.ecrire(s);
                break;
            }
            case 14: {
                const int v = int(tirer(2000000)) - 1000000;
                f.printf("%d;", v);
                m.ecrire(std::to_string(v) + ";");
                break;
            }
            case 15:
                switch (tirer(3)) {
                case 0: {
                    // A handle opened now sees every byte written so far.
                    Fichier deuxieme(chemin.c_str(), "rb");
                    std::string tout(m.image.size() + 1, '\0');
                    ASSERT_EQ(deuxieme.read_raw(&tout[0], 1, tout.size()), m.image.size());
                    ASSERT_EQ(tout.substr(0, m.image.size()), m.image);
                    break;
                }
                case 1: {
                    // So does any reader once the bytes are sent, and a handle
                    // opened before, at its next seek.
                    vider_fichiers();
                    ASSERT_EQ(lire(chemin), m.image);
                    autre.seek(0, 0);
                    ASSERT_EQ(autre.taille_enregistree(), std::int32_t(m.image.size()));
                    Buffer b;
                    autre.read(b, std::int32_t(m.image.size()));
                    ASSERT_EQ(texte(b), m.image);
                    break;
                }
                default:
                    f.close();
                    ASSERT_EQ(lire(chemin), m.image);
                    f.open(chemin.c_str(), ajout ? "ab+" : "rb+");
                    m.ouvrir(m.image, ajout);
                    break;
                }
                break;
            }
        }
        f.close();
        ASSERT_EQ(lire(chemin), m.image) << "graine " << graine;
    }
}

// A handle opened before the bytes were written reads them once they are
// sent, even where the file kept its length (its bytes read ahead are not
// taken for the file's).
TEST(FichierTampon, AHandleOpenedBeforeSeesWhatWasSent)
{
    const std::string chemin = fichier_temp("deux", "0123456789");
    Fichier lecteur(chemin.c_str(), "rb");
    EXPECT_EQ(lecteur.get(), '0');
    Fichier ecrivain(chemin.c_str(), "rb+");
    ecrivain.seek(1, 0);
    ecrivain.put('A');
    ecrivain.put('B');
    vider_fichiers();
    EXPECT_EQ(lecteur.get(), 'A');
    ecrivain.put('C');
    ecrivain.seek(10, 0);
    ecrivain.put('D');  // past the end
    Fichier troisieme(chemin.c_str(), "rb");  // an open sends what others hold
    EXPECT_EQ(troisieme.taille_enregistree(), 11);
    EXPECT_EQ(lecteur.get(), 'B');
    EXPECT_EQ(lecteur.get(), 'C');
    lecteur.seek(0, 2);
    EXPECT_EQ(lecteur.tell(), 11);
    EXPECT_EQ(lire(chemin), "0ABC456789D");
}

// The size a seek sees holds the bytes written past the file's end, while
// reads stop at the size recorded before them.
TEST(FichierTampon, ReadsStopAtTheOldSizeUntilASeek)
{
    const std::string chemin = fichier_temp("taille", "abcd");
    Fichier f(chemin.c_str(), "rb+");
    f.seek(4, 0);
    f.put('e');
    f.put('f');
    f.seek(2, 0);
    EXPECT_EQ(f.taille_enregistree(), 6);
    f.seek(6, 0);
    f.put('g');  // the size stays 6 until the next seek
    f.seek(3, 0);
    Buffer b;
    EXPECT_EQ(f.read(b, 10), 4);
    EXPECT_EQ(texte(b), "defg");
    f.seek(1, 0);
    f.put('B');
    EXPECT_EQ(f.read(b, 10), 5);  // the write went out first; the size is 7 now
    EXPECT_EQ(texte(b), "defgcdefg");
    EXPECT_TRUE(f.at_end());
    EXPECT_EQ(f.get(), -1);
    f.close();
    EXPECT_EQ(lire(chemin), "aBcdefg");
}

// A write error is raised by the call that finds it, once: the writes and
// sends on the object itself, or the call that sends every object's bytes.
// An open elsewhere only sends them: the loss waits for the object's own
// next call.
TEST(FichierTampon, WriteErrorsAreRaisedOnceByTheCallThatFindsThem)
{
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    const std::string plein = "Impossible d'écrire dans le fichier \"/dev/full\"";
    const std::string autre = fichier_temp("autre", "xyz");
    {
        Fichier f("/dev/full", "wb");
        f.put('a');
        Fichier g(autre.c_str(), "rb+");
        g.put('X');
        EXPECT_EQ(texte_exception<error>([] { vider_fichiers(); }), plein);
        EXPECT_EQ(lire(autre), "Xyz");  // the other files were sent all the same
        EXPECT_NO_THROW(f.close());
    }
    {
        Fichier f("/dev/full", "wb");
        f.put('a');
        Fichier g(autre.c_str(), "rb");  // sends f's byte, which is lost
        EXPECT_EQ(g.get(), 'X');
        EXPECT_EQ(texte_exception<error>([&] { f.put('b'); }), plein);
        EXPECT_NO_THROW(f.close());
    }
    {
        Fichier f("/dev/full", "wb");
        f.put('a');
        Fichier g(autre.c_str(), "rb");
        EXPECT_EQ(texte_exception<error>([&] { f.close(); }), plein);
    }
    {
        // A file opened for reading refuses a write at once.
        Fichier f(autre.c_str(), "rb");
        EXPECT_EQ(texte_exception<error>([&] { f.put('a'); }),
                  "Impossible d'écrire dans le fichier \"" + autre + "\"");
        Buffer b;
        b.push(std::string("abc"));
        EXPECT_THROW(f.write(b), fwrite_error);
        EXPECT_EQ(f.write_raw("abc", 1, 3), 0u);
        EXPECT_NO_THROW(f.close());
        EXPECT_EQ(lire(autre), "Xyz");
    }
}
