/*
 * Checks extraction and insertion of Ext_ins against a slow, plain model that tries each length
 * from the longest down at each position. A random Modele holds the table as two maps and also
 * writes it as table file lines, so that the real Table and the model start from the same entries.
 * Each trial runs both sides on the same random bytes or text, then compares output, messages and
 * pointers. The last test leaves the model walks aside: it extracts, inserts the result and
 * expects the first bytes and the marked pointers back.
 */
#include "text/ext_ins.hpp"

#include <gtest/gtest.h>

#include "tests/support.hpp"
#include "tests/text/support_text.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// ---- An independent model of both walks ----

struct Modele {
    std::map<Octets_bruts, std::string> extraction;  // code -> text
    std::map<std::string, Octets_bruts> insertion;   // text -> code, raw-byte tags included
    // Longest code and longest text so far, which bound the lengths the walks try. With no entries
    // no code length is tried, while max_texte starts at 4, the length of a raw-byte tag such as
    // "<0A>".
    std::size_t max_code = 0, max_texte = 4;

    // Only upper-case tags are entered, so "<0A>" stands for byte 10 while "<0a>" is plain text
    // unless an entry has it.
    Modele()
    {
        for (int b = 0; b < 256; ++b) {
            char tag[8];
            std::snprintf(tag, sizeof tag, "<%02X>", b);
            insertion[tag] = Octets_bruts{static_cast<std::uint8_t>(b)};
        }
    }
    // Callers check first that both code and text are new. A repeated one would overwrite one map
    // and leave the old pairing in the other, and the two would no longer be inverses.
    void ajouter(const Octets_bruts& code, const std::string& texte)
    {
        extraction[code] = texte;
        insertion[texte] = code;
        max_code = std::max(max_code, code.size());
        max_texte = std::max(max_texte, texte.size());
    }
    // The same entries as table file lines (line feeds written as backslash-n).
    std::string lignes() const
    {
        // Lines follow the map's order of codes, not the order of adding. A real line feed in a
        // text would end its line early, hence the two-character form.
        std::string r;
        for (const auto& [code, texte] : extraction) {
            for (std::uint8_t o : code) {
                char h[4];
                std::snprintf(h, sizeof h, "%02X", o);
                r += h;
            }
            r += '=';
            for (char c : texte) r += c == '\n' ? std::string("\\n") : std::string(1, c);
            r += '\n';
        }
        return r;
    }
};

// Keeps the low taille bytes of a position, so a small pointer size wraps: 300 becomes 44 with
// size 1 and stays 300 with size 2.
std::uint32_t cut(std::uint32_t v, int taille)
{
    return taille == 1 ? v & 0xFF : taille == 2 ? v & 0xFFFF : taille == 3 ? v & 0xFFFFFF : v;
}

// Extraction exactly as the algorithm reads, over pointers already in the
// order the extraction used.
std::string extraire_modele(const Modele& m, const Octets_bruts& b, const std::vector<Pointeur>& pts)
{
    std::string r;
    std::size_t i = 0;
    for (std::size_t p = 0; p < b.size();) {
        while (i < pts.size() && pts[i].valeur < cut(p, pts[i].taille)) ++i;
        // Pointers of equal value each get a marker, in list order. One that falls inside a code
        // is passed over: with a 3-byte code at 4, a pointer to 5 is skipped when the walk reaches
        // 7. With size 1 the position wraps, so if a code leads from 254 to 257 (cut to 1), a
        // pointer to 255 waits and can still be marked at 511. A pointer to the end of the buffer
        // gets no marker, as the loop stops there.
        while (i < pts.size() && pts[i].valeur == cut(p, pts[i].taille)) {
            char marque[32];
            std::snprintf(marque, sizeof marque, "<PT%04d>\n", static_cast<int>(pts[i].numero));
            r += marque;
            ++i;
        }
        // Near the end of the buffer only the bytes left are tried, so no candidate reads past it.
        const std::size_t n = std::min(m.max_code, b.size() - p);
        bool trouve = false;
        for (std::size_t k = n; k >= 1 && !trouve; --k) {
            auto e = m.extraction.find(Octets_bruts(b.begin() + p, b.begin() + p + k));
            if (e != m.extraction.end()) {
                r += e->second;
                p += k;
                trouve = true;
            }
        }
        // A byte that starts no known code is written as its tag, which insertion turns back into
        // that byte.
        if (!trouve) {
            char tag[8];
            std::snprintf(tag, sizeof tag, "<%02X>", b[p]);
            r += tag;
            ++p;
        }
    }
    return r;
}

// The marker test for formats with one "%d": the whole text is the format
// with 1 to 50 digits in place of "%d".
int marque_modele(const std::string& format, const std::string& t)
{
    const std::size_t d = format.find("%d");
    if (d == std::string::npos) return -1;
    const std::string avant = format.substr(0, d), apres = format.substr(d + 2);
    // Asks for at least one digit, and also keeps the text before and the text after from
    // overlapping in a short input. For "<PT%d>\n" the shortest marker has 6 characters.
    if (t.size() < avant.size() + apres.size() + 1) return -1;
    if (t.compare(0, avant.size(), avant) != 0) return -1;
    if (t.compare(t.size() - apres.size(), apres.size(), apres) != 0) return -1;
    const std::string chiffres = t.substr(avant.size(), t.size() - avant.size() - apres.size());
    if (chiffres.size() > 50) return -1;
    // Unsigned arithmetic wraps on long numbers instead of overflowing: 4294967297 reads as 1.
    std::uint32_t v = 0;
    for (char c : chiffres) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return static_cast<int>(v);
}

// Pointers are kept in the order their markers stand in the text.
struct Resultat_insertion {
    std::string octets, messages;
    std::vector<std::array<std::uint32_t, 3>> pointeurs;  // numero, valeur, taille
};

// The length of the character at p when it is well-formed UTF-8 of two to
// four bytes, else 1: decoded to its value, which must need that many bytes
// and be neither a surrogate nor past U+10FFFF.
std::size_t utf8_modele(const std::string& t, std::size_t p)
{
    const auto b = static_cast<unsigned char>(t[p]);
    if (b < 0xC0 || b >= 0xF8) return 1;
    const std::size_t l = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (p + l > t.size()) return 1;
    // The mask drops the length bits of the first byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For C3 A9 this gives 3, then 3 << 6 | 0x29 = 0xE9.
    std::uint32_t v = b & (0x7F >> l);
    for (std::size_t i = 1; i < l; ++i) {
        const auto c = static_cast<unsigned char>(t[p + i]);
        if ((c & 0xC0) != 0x80) return 1;
        v = v << 6 | (c & 0x3F);
    }
    // Smallest value that needs each length, indexed by l; the first two entries are only fillers.
    // C0 80 decodes to 0, below 0x80, so its first byte counts alone. ED A0 80 gives 0xD800, a
    // surrogate, and F4 90 80 80 gives 0x110000; both are turned down too.
    const std::uint32_t plus_petit[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < plus_petit[l] || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) return 1;
    return l;
}

Resultat_insertion inserer_modele(const Modele& m, const std::string& t, const std::string& format, int taille)
{
    Resultat_insertion r;
    // The window is at least 10 bytes, whatever the table. With "<PT%d>\n" and no text longer than
    // that, a marker of five digits (3 + 5 + 2 = 10) is seen, but one of six is not and is read
    // piece by piece.
    const std::size_t W = std::max<std::size_t>(m.max_texte, 10);
    // Bytes produced so far, which is the position a marker designates. Markers and unknown
    // characters leave it unchanged.
    std::uint32_t B = 0;
    for (std::size_t p = 0; p < t.size();) {
        const std::size_t n = std::min(W, t.size() - p);
        bool fait = false;
        // The longest match wins, and at equal length a marker comes before a table text: with the
        // format "<PT%d>" and an entry "<PT1>", that input gives pointer 1 and no bytes. A longer
        // table text still beats a shorter marker.
        for (std::size_t k = n; k >= 1 && !fait; --k) {
            const std::string c = t.substr(p, k);
            const int num = marque_modele(format, c);
            if (num != -1) {
                r.pointeurs.push_back({static_cast<std::uint32_t>(num), cut(B, taille), static_cast<std::uint32_t>(taille)});
                p += k;
                fait = true;
            } else if (auto e = m.insertion.find(c); e != m.insertion.end()) {
                r.octets.append(e->second.begin(), e->second.end());
                B += static_cast<std::uint32_t>(e->second.size());
                p += k;
                fait = true;
            }
        }
        if (!fait) {
            // A whole UTF-8 character; the window stretched to the end of one it cuts.
            const std::size_t c = utf8_modele(t, p);
            // Moves by whole characters, so the quoted text may pass the window: with a window of
            // 10 and a three-byte character at offset 9, it ends at 12. It cannot pass the end of
            // the text, as a character cut there counts as single bytes.
            std::size_t fin = p;
            while (fin < p + n) fin += utf8_modele(t, fin);
            // Only the character itself has its line feed spelled out; the quoted window keeps
            // real ones.
            std::string car = t[p] == '\n' ? "\\n" : t.substr(p, c);
            r.messages += "Le caractère \"" + car + "\" est inconnu (\"" + t.substr(p, fin - p) + "\")...\n";
            p += c;
        }
    }
    return r;
}

// ---- Random tables and inputs ----

// Codes and texts drawn from small alphabets so that they meet often; codes
// and texts unique, no text that is a raw-byte tag, no backslash.
Modele modele_aleatoire(std::mt19937& rng, int entrees)
{
    Modele m;
    const std::string lettres = "ab<>P T0123\n=%";
    std::map<std::string, bool> vus;
    for (int e = 0; e < entrees; ++e) {
        Octets_bruts code(1 + rng() % 3);
        for (auto& o : code) o = static_cast<std::uint8_t>(rng() % 6);
        std::string texte;
        for (int i = 1 + rng() % 5; i > 0; --i) texte += lettres[rng() % lettres.size()];
        // The insertion map already holds the 256 tags, so a drawn "<00>" is refused here as well.
        if (m.extraction.count(code) || vus.count(texte) || m.insertion.count(texte)) continue;
        vus[texte] = true;
        m.ajouter(code, texte);
    }
    return m;
}

TEST(Extraire, MatchesModelOnRandomTablesAndBuffers)
{
    std::mt19937 rng(4101);
    for (int essai = 0; essai < 400; ++essai) {
        const Modele m = modele_aleatoire(rng, rng() % 20);
        Table table(m.lignes());
        // A table read with complaints would not hold the model's entries, and the comparison
        // below would mean nothing.
        ASSERT_EQ(texte_de(table.messages), "");

        // Codes use bytes 0 to 5 only, so 6 and 7 always come out as tags. Lengths go up to 599,
        // enough for positions to wrap with size 1.
        Octets_bruts b(rng() % 600);
        for (auto& o : b) o = static_cast<std::uint8_t>(rng() % 8);
        Table_pointeurs pts;
        const int taille = 1 + rng() % 4;
        pts.fixer_taille_pt(taille);
        // Values reach up to two past the end of the buffer, to cover pointers that must get no
        // marker.
        for (int i = rng() % 12; i > 0; --i)
            pts.ajouter(Pointeur(1 + rng() % 30, static_cast<std::uint32_t>(rng() % (b.size() + 3)), taille));

        Buffer buffer;
        buffer.push(b.data(), b.size());
        Output_buffer o;
        Ext_ins::extraire(buffer, table.t, o, pts, *sortie);

        // Read after the extraction, because the model must follow the order used there. The check
        // looks at values only, so pointers of equal value may stand in whichever order the
        // extraction gave them.
        const std::vector<Pointeur>& apres = pts.pointeurs();
        ASSERT_TRUE(std::is_sorted(apres.begin(), apres.end(),
                                   [](const Pointeur& x, const Pointeur& y) { return x.valeur < y.valeur; }));
        ASSERT_EQ(texte_de(o), extraire_modele(m, b, apres)) << "essai " << essai;
    }
}

TEST(Inserer, MatchesModelOnRandomTablesAndTexts)
{
    std::mt19937 rng(4202);
    // The last two formats have no "%d", so nothing in the text may be taken for a marker.
    const std::string formats[] = {"<PT%d>\n", "[%d]", "%d:", "<PT%d>", "", "sans"};
    // The zero byte is built with a length, as a plain literal would end at it and give an empty
    // string.
    const std::string pieces[] = {"<PT", "0", "12", ">", "\n", "a", "b", "<0A>", "<0a>", "T", " ", "=",
                                  "%", "P", "<FF>", "9", std::string(1, '\0'), "[", "]", ":",
                                  // Whole, cut and false UTF-8 characters.
                                  "é", "€", "😀", "\xC3", "\xE9", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE0\x80"};
    for (int essai = 0; essai < 400; ++essai) {
        const Modele m = modele_aleatoire(rng, rng() % 20);
        Table table(m.lignes());
        std::string t;
        for (int i = rng() % 60; i > 0; --i) t += pieces[rng() % (sizeof pieces / sizeof pieces[0])];

        Table_pointeurs pts;
        const int taille = 1 + rng() % 4;
        pts.fixer_taille_pt(taille);
        const std::string& format = formats[rng() % 6];
        pts.fixer_format(format);
        Output_buffer o, messages;
        Ext_ins::inserer(tampon(t), table.t, o, pts, messages);

        const Resultat_insertion r = inserer_modele(m, t, format, taille);
        ASSERT_EQ(texte_de(o), r.octets) << "essai " << essai;
        ASSERT_EQ(texte_de(messages), r.messages) << "essai " << essai;
        // Stops the test when the counts differ, so that the loop never indexes past the model's
        // list.
        ASSERT_EQ(pts.nb_pt(), r.pointeurs.size());
        for (std::size_t i = 0; i < pts.nb_pt(); ++i) {
            EXPECT_EQ(pts.pointeur(i).numero, r.pointeurs[i][0]);
            EXPECT_EQ(pts.pointeur(i).valeur, r.pointeurs[i][1]);
            EXPECT_EQ(static_cast<std::uint32_t>(pts.pointeur(i).taille), r.pointeurs[i][2]);
        }
    }
}

// Long entries, runs of one value and entries that lengthen one another: the
// walks still give what trying every length from the longest down gives.
Modele modele_long(std::mt19937& rng, int entrees, std::vector<Octets_bruts>& codes, std::vector<std::string>& textes)
{
    Modele m;
    const std::string lettres = "ab<PT0>\n";
    for (int e = 0; e < entrees; ++e) {
        Octets_bruts code;
        std::string texte;
        // About one entry in three lengthens an earlier code and an earlier text, drawn
        // separately, so that short entries are prefixes of longer ones.
        if (rng() % 3 == 0 && !codes.empty()) {
            code = codes[rng() % codes.size()];
            texte = textes[rng() % textes.size()];
            for (int i = 1 + rng() % 3; i > 0; --i) code.push_back(static_cast<std::uint8_t>(rng() % 3));
            for (int i = 1 + rng() % 3; i > 0; --i) texte += lettres[rng() % lettres.size()];
        } else {
            // A run of one value, 1 to 150 bytes or 1 to 3, in which the next line redraws about a
            // quarter of the bytes.
            code.assign(1 + (rng() % 2 ? rng() % 150 : rng() % 3), static_cast<std::uint8_t>(rng() % 3));
            for (auto& o : code) o = rng() % 4 == 0 ? static_cast<std::uint8_t>(rng() % 3) : o;
            for (int i = 1 + (rng() % 2 ? rng() % 150 : rng() % 3); i > 0; --i)
                texte += lettres[rng() % lettres.size()];
        }
        if (m.extraction.count(code) || m.insertion.count(texte)) continue;
        m.ajouter(code, texte);
        codes.push_back(code);
        textes.push_back(texte);
    }
    return m;
}

TEST(ExtraireInserer, MatchModelWithLongEntries)
{
    std::mt19937 rng(1113);
    for (int essai = 0; essai < 150; ++essai) {
        std::vector<Octets_bruts> codes;
        std::vector<std::string> textes;
        const Modele m = modele_long(rng, rng() % 25, codes, textes);
        Table table(m.lignes());
        ASSERT_EQ(texte_de(table.messages), "");

        Octets_bruts b;
        for (int i = rng() % 60; i > 0; --i) {
            if (rng() % 2 && !codes.empty()) {
                const Octets_bruts& c = codes[rng() % codes.size()];
                // Takes the first 1 to all bytes of a code. A cut code leads the walk along a long
                // entry that then fails, so it must fall back to a shorter match.
                b.insert(b.end(), c.begin(), c.begin() + 1 + rng() % c.size());
            } else {
                b.push_back(static_cast<std::uint8_t>(rng() % 4));
            }
        }
        Table_pointeurs pts;
        for (int i = rng() % 8; i > 0; --i) pts.ajouter(Pointeur(1 + rng() % 30, rng() % (b.size() + 2), 4));
        Buffer buffer;
        buffer.push(b.data(), b.size());
        Output_buffer o;
        Ext_ins::extraire(buffer, table.t, o, pts, *sortie);
        ASSERT_EQ(texte_de(o), extraire_modele(m, b, pts.pointeurs())) << "essai " << essai;

        std::string t;
        for (int i = rng() % 60; i > 0; --i) {
            const int forme = rng() % 4;
            if (forme == 0 && !textes.empty()) {
                const std::string& x = textes[rng() % textes.size()];
                t += x.substr(0, 1 + rng() % x.size());
            } else if (forme == 1) {
                // One to twelve digits give markers on both sides of the insertion window.
                t += "<PT" + std::string(1 + rng() % 12, '0') + ">\n";
            } else {
                t += "ab<PT0>\n"[rng() % 8];
            }
        }
        // The format is not set here, so the one a new Table_pointeurs starts with must agree with
        // the "<PT%d>\n" given to the model.
        Table_pointeurs nouveaux;
        Output_buffer octets, messages;
        Ext_ins::inserer(tampon(t), table.t, octets, nouveaux, messages);
        const Resultat_insertion r = inserer_modele(m, t, "<PT%d>\n", 4);
        ASSERT_EQ(texte_de(octets), r.octets) << "essai " << essai;
        ASSERT_EQ(texte_de(messages), r.messages) << "essai " << essai;
        ASSERT_EQ(nouveaux.nb_pt(), r.pointeurs.size()) << "essai " << essai;
        for (std::size_t i = 0; i < nouveaux.nb_pt(); ++i) {
            EXPECT_EQ(nouveaux.pointeur(i).numero, r.pointeurs[i][0]);
            EXPECT_EQ(nouveaux.pointeur(i).valeur, r.pointeurs[i][1]);
        }
    }
}

// Texts that parse one way only ("[n]" tokens, raw-byte tags, markers) make
// extraction then insertion give back the bytes and the marked pointers.
TEST(ExtraireInserer, RoundTripOnRandomData)
{
    std::mt19937 rng(4303);
    for (int essai = 0; essai < 200; ++essai) {
        Modele m;
        for (int e = rng() % 40; e > 0; --e) {
            Octets_bruts code(1 + rng() % 3);
            for (auto& o : code) o = static_cast<std::uint8_t>(rng() % 16);
            // The number is the count of entries before this one, so each text is new, and the
            // closing bracket keeps "[1]" from being the start of "[12]".
            if (!m.extraction.count(code)) m.ajouter(code, "[" + std::to_string(m.extraction.size()) + "]");
        }
        Table table(m.lignes());
        Octets_bruts b(rng() % 2000);
        for (auto& o : b) o = static_cast<std::uint8_t>(rng() % 20);
        Buffer buffer;
        buffer.push(b.data(), b.size());

        const int taille = 1 + rng() % 4;
        Table_pointeurs pts;
        pts.fixer_taille_pt(taille);
        // Numbers up to 500 give markers of 9 characters, which fit the insertion window.
        for (int i = rng() % 50; i > 0; --i) pts.ajouter(Pointeur(1 + rng() % 500, rng() % (b.size() + 1), taille));

        Output_buffer texte;
        Ext_ins::extraire(buffer, table.t, texte, pts, *sortie);
        Output_buffer octets, messages;
        Table_pointeurs nouveaux;
        // Insertion cuts positions to this size, so it must equal the size used for extraction or
        // the values would not compare.
        nouveaux.fixer_taille_pt(taille);
        Ext_ins::inserer(texte, table.t, octets, nouveaux, messages);

        ASSERT_EQ(texte_de(messages), "");
        ASSERT_EQ(texte_de(octets), std::string(b.begin(), b.end()));
        // Every marker written comes back as a pointer with its number, at
        // the (cut) position it designated.
        const std::string t = texte_de(texte);
        std::size_t marques = 0;
        // Neither "[n]" texts nor raw-byte tags can contain "<PT", so this counts the markers
        // exactly.
        for (std::size_t i = t.find("<PT"); i != std::string::npos; i = t.find("<PT", i + 1)) ++marques;
        ASSERT_EQ(nouveaux.nb_pt(), marques);
        std::size_t j = 0;
        // Some pointers get no marker, so the new list is matched as an ordered part of the old
        // one: j moves on only when number and value both agree. Reaching marques means that each
        // new pointer was found, in order.
        for (const Pointeur& p : pts.pointeurs()) {
            if (j < nouveaux.nb_pt() && nouveaux.pointeur(j).numero == p.numero &&
                nouveaux.pointeur(j).valeur == p.valeur)
                ++j;
        }
        EXPECT_EQ(j, marques);
    }
}

}  // namespace
