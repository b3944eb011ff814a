/*
 * Keeps a two-way table of byte codes and texts: one tree finds an entry by its code, for
 * extraction, and the other by its text, for insertion. Both trees hold entry numbers starting at
 * 1, with 0 for none, and the entries themselves sit in blocks. Loading splits the content into
 * lines, checks each one and passes it to stocker, which decides separately for each side whether
 * the new entry takes the key. Removal takes keys out of the trees but leaves the entries in
 * place, so remettre can restore them by number until fermer drops the blocks. The sorted views
 * are built on demand and kept, so methods that change a filled table call modifiee first.
 */
#include "tables/table_ext_ins.hpp"

#include <algorithm>

#include "data/fichier.hpp"
#include "tables/texte.hpp"

namespace {

// Strict means that the entry already present on that side wins. Mode 0 protects both sides, 1
// extraction alone, 2 insertion alone, and any other value neither, so the newer line takes over.
bool extraction_stricte(int mode) { return mode == 0 || mode == 1; }
bool insertion_stricte(int mode) { return mode == 0 || mode == 2; }

void signaler_conflit(Output& messages, const Octets& code_present, const std::string& texte_present,
                      const std::string& ligne, const char* cas)
{
    messages << "Attention, il existe déjà une entrée : \"" << code_present.en_hexa() << "="
             << coder_sauts(texte_present) << "\"\n";
    messages << "L'entrée \"" << ligne << "\" sera ignorée en cas d'" << cas << "\n";
}

// An empty key passes this test; charger reports it separately.
bool hexadecimal(std::string_view cle)
{
    for (const char c : cle)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

void lister(Output& o, const Octets& code, const std::string& texte, int parametres = -1)
{
    o << code.en_hexa() << '\t' << '"' << coder_sauts(texte) << '"';
    // A count of 0 is printed as ",0", which tells a control code from an ordinary entry, whose -1
    // prints nothing.
    if (parametres >= 0) o << ',' << parametres;
    o << '\n';
}

// The parameter count after the last comma of a control code's line
// ("$XX=TEXT,N"): a decimal number from 0 to 255; -1 when there is none.
int nombre_de_parametres(std::string_view ligne, std::size_t& virgule)
{
    // The last comma is used, so the text may contain commas: "$1A=a,b,2" gives 2, with virgule at
    // 7.
    virgule = ligne.rfind(',');
    if (virgule == std::string_view::npos) return -1;
    const std::string_view chiffres = ligne.substr(virgule + 1);
    // Three digits at most keep n under 1000, so it cannot overflow; the 255 limit is applied at
    // the end.
    if (chiffres.empty() || chiffres.size() > 3) return -1;
    int n = 0;
    for (const char c : chiffres) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n <= 255 ? n : -1;
}

}  // namespace

// Gives each byte value a four-character text that insertion turns into that byte. The code tree
// is left alone, so extraction does not know these entries, and taille_max_texte_ does not count
// them.
Table_ext_ins::Table_ext_ins()
{
    for (int b = 0; b < 256; ++b) {
        const std::uint8_t octet = static_cast<std::uint8_t>(b);
        const std::array<char, 4> balise = balise_octet(octet);
        const std::uint32_t v = nouvelle_entree(Octets(&octet, 1), std::string(balise.data(), balise.size()), -1);
        arbre_textes_.ajouter(reinterpret_cast<const std::uint8_t*>(balise.data()), balise.size(), v);
    }
}

std::uint32_t Table_ext_ins::nouvelle_entree(const Octets& code, std::string texte, int parametres)
{
    // A full block is followed by a new one instead of being enlarged, so entries never move and
    // pointers to them stay valid as the table grows.
    if (nb_entrees_ % taille_bloc == 0) blocs_.emplace_back(new Entree_table[taille_bloc]);
    Entree_table& e = blocs_.back()[nb_entrees_ % taille_bloc];
    e.code = code;
    e.texte = std::move(texte);
    e.parametres = static_cast<std::int16_t>(parametres);
    // The number is the count after the addition: the entry at index 0 gets number 1, which leaves
    // 0 to mean no entry in the trees.
    return ++nb_entrees_;
}

void Table_ext_ins::ouvrir(const char* chemin, int mode, Output& messages)
{
    // The file is read and checked before the table is touched, so a refused file leaves the table
    // as it was.
    const std::string contenu = Fichier(chemin, "rb").load_text();
    // A table saved in UTF-16 would give a notice a line and no right entry:
    // it is refused whole, as a table that cannot be opened is.
    if (contenu.size() >= 2 && ((contenu[0] == '\xFF' && contenu[1] == '\xFE') ||
                                (contenu[0] == '\xFE' && contenu[1] == '\xFF')))
        throw fopen_error(std::string("Le fichier \"") + chemin +
                          "\" est en UTF-16 : enregistrez la table en UTF-8 ou en octets");
    if (charger(contenu, mode, messages) == 0)
        messages << "Aucune entrée n'a été lue dans la table \"" << chemin << "\"\n";
}

std::size_t Table_ext_ins::charger(std::string_view contenu, int mode, Output& messages)
{
    modifiee();
    std::size_t lues = 0;
    std::size_t position = 0;
    while (position < contenu.size()) {
        // entree, cle and valeur are views into this string, so it has to stay unchanged until
        // stocker returns. lire_ligne moves position on to the next line, which lets the loop use
        // continue freely.
        const std::string ligne = lire_ligne(contenu.data(), '\n', contenu.size(), position);
        // Tables written for other tools: "/XX=text" marks an end code, which
        // is the entry XX=text; "*XX" is a line-break code, the entry XX with
        // a line feed, and "*XX=text" the text followed by a line feed.
        std::string_view entree(ligne);
        const bool saut = !ligne.empty() && ligne[0] == '*';
        if (!ligne.empty() && (ligne[0] == '/' || saut)) entree.remove_prefix(1);
        // "$XX=TEXT,N": a control code followed by N parameter bytes.
        int parametres = -1;
        if (!ligne.empty() && ligne[0] == '$') {
            std::size_t virgule = 0;
            parametres = nombre_de_parametres(ligne, virgule);
            if (parametres < 0) {
                messages << "Une entrée de contrôle a un nombre de paramètres incorrect (\"" << ligne << "\")\n";
                continue;
            }
            // Keeps what lies between the "$" and the last comma: "$1A=a,b,2" becomes "1A=a,b".
            // The comma is at 1 or later, since position 0 holds the "$", so the length cannot
            // wrap.
            entree = std::string_view(ligne).substr(1, virgule - 1);
        }
        const std::size_t egal = entree.find('=');
        if (egal == std::string_view::npos && !saut) {
            // "#" and ";" lines without "=" are comments.
            if (!ligne.empty() && (ligne[0] == '#' || ligne[0] == ';')) continue;
            messages << "Une entrée vide a été detectée\n";
            continue;
        }
        // The first "=" splits the line, so "41==" has the text "=". Without one, which only a "*"
        // line may lack, substr takes the whole entry as the key.
        const std::string_view cle = entree.substr(0, egal);
        const std::string_view valeur = egal == std::string_view::npos ? std::string_view() : entree.substr(egal + 1);
        // A bad digit would make a code the file never wrote (a 00 byte),
        // which could take over the insertion of a real text.
        if (!cle.empty() && !hexadecimal(cle)) {
            messages << "Une entrée dont le code n'est pas hexadécimal a été ignorée (\"" << ligne << "\")\n";
            continue;
        }
        // An empty text is accepted on a "*" line alone, where the line feed added below fills it.
        if (cle.empty() || (valeur.empty() && !saut)) {
            messages << "Une entrée vide a été detectée (" << ligne << ")\n";
            continue;
        }
        std::string texte(valeur);
        decoder_sauts(texte);
        if (saut) texte += '\n';
        stocker(Octets(cle), texte, parametres, ligne, mode, messages);
        // Counts each well-formed line, even one that stocker refused on both sides, so the notice
        // in ouvrir is about lines read and not about entries kept.
        ++lues;
    }
    return lues;
}

void Table_ext_ins::stocker(const Octets& code, const std::string& texte, int parametres, const std::string& ligne,
                            int mode, Output& messages)
{
    const std::uint32_t e = arbre_codes_.exact(code.data(), code.taille());
    const std::uint32_t i = arbre_textes_.exact(reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size());
    // The sides are decided apart. In mode 1, a known code with a new text leaves extraction as it
    // was, but insertion takes the new text: the new entry is then reached by its text alone.
    const bool vers_extraction = e == 0 || !extraction_stricte(mode);
    const bool vers_insertion = i == 0 || !insertion_stricte(mode);
    if (!vers_extraction) signaler_conflit(messages, entree(e).code, entree(e).texte, ligne, "extraction");
    if (!vers_insertion) signaler_conflit(messages, entree(i).code, entree(i).texte, ligne, "insertion");
    if (!vers_extraction && !vers_insertion) return;

    // One entry serves both sides. An entry that it replaces stays in its block and may still be
    // reached from the other side.
    const std::uint32_t v = nouvelle_entree(code, texte, parametres);
    if (vers_extraction) {
        arbre_codes_.ajouter(code.data(), code.taille(), v);
        if (code.taille() > taille_max_code_) taille_max_code_ = code.taille();
    }
    if (vers_insertion) {
        arbre_textes_.ajouter(reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size(), v);
        const std::uint32_t longueur = static_cast<std::uint32_t>(texte.size());
        if (longueur > taille_max_texte_) taille_max_texte_ = longueur;
    }
}

void Table_ext_ins::fermer()
{
    modifiee();
    arbre_codes_.vider();
    arbre_textes_.vider();
    blocs_.clear();
    // The count has to return to 0 with the blocks: nouvelle_entree opens a block when the count
    // is a multiple of taille_bloc, and would otherwise look for a last block that is gone.
    nb_entrees_ = 0;
    taille_max_texte_ = 0;
    taille_max_code_ = 0;
}

std::vector<const Entree_table*> Table_ext_ins::entrees_extraction() const
{
    std::vector<const Entree_table*> r;
    for (std::uint32_t v = 1; v <= nb_entrees_; ++v) {
        const Entree_table& e = entree(v);
        // An entry belongs to this side if the tree still leads from its code to its own number.
        // Replaced or removed entries fail this test, so each code appears once.
        if (arbre_codes_.exact(e.code.data(), e.code.taille()) == v) r.push_back(&e);
    }
    std::sort(r.begin(), r.end(), [](const Entree_table* a, const Entree_table* b) { return a->code < b->code; });
    return r;
}

std::vector<const Entree_table*> Table_ext_ins::entrees_insertion() const
{
    std::vector<const Entree_table*> r;
    for (std::uint32_t v = 1; v <= nb_entrees_; ++v) {
        const Entree_table& e = entree(v);
        if (arbre_textes_.exact(reinterpret_cast<const std::uint8_t*>(e.texte.data()), e.texte.size()) == v)
            r.push_back(&e);
    }
    // Unsigned bytes, a text before every longer text that begins with it.
    std::sort(r.begin(), r.end(), [](const Entree_table* a, const Entree_table* b) {
        return std::lexicographical_compare(
            a->texte.begin(), a->texte.end(), b->texte.begin(), b->texte.end(),
            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });
    return r;
}

namespace {

// The ordered view of one side, made from its entries, which come in the
// view's order.
template <class Cle, class Valeur>
std::unique_ptr<std::map<Cle, Valeur>> vue_de(const std::vector<const Entree_table*>& entrees,
                                              Cle Entree_table::*cle, Valeur Entree_table::*valeur)
{
    auto vue = std::make_unique<std::map<Cle, Valeur>>();
    // The hint at the end makes each insertion constant in time as long as the list is sorted.
    // std::string compares characters as unsigned bytes, which agrees with the sort in
    // entrees_insertion.
    for (const Entree_table* e : entrees) vue->emplace_hint(vue->end(), e->*cle, e->*valeur);
    return vue;
}

}  // namespace

const Table_ext_ins::Cote_extraction& Table_ext_ins::extraction() const
{
    // Built at the first request and reused afterwards, so repeated reads do not scan and sort the
    // entries again.
    if (!vue_extraction_) vue_extraction_ = vue_de(entrees_extraction(), &Entree_table::code, &Entree_table::texte);
    return *vue_extraction_;
}

const Table_ext_ins::Cote_insertion& Table_ext_ins::insertion() const
{
    if (!vue_insertion_) vue_insertion_ = vue_de(entrees_insertion(), &Entree_table::texte, &Entree_table::code);
    return *vue_insertion_;
}

void Table_ext_ins::afficher(Output& o) const
{
    o << "Table extraction\n" << "----------------\n";
    for (const Entree_table* e : entrees_extraction()) lister(o, e->code, e->texte, e->parametres);
    o << "Table insertion\n" << "---------------\n";
    for (const Entree_table* e : entrees_insertion()) lister(o, e->code, e->texte);
}

const std::string* Table_ext_ins::chercher_texte(const Octets& code) const
{
    return chercher_texte(code.data(), code.taille());
}

const std::string* Table_ext_ins::chercher_texte(const std::uint8_t* code, std::size_t n) const
{
    const std::uint32_t v = arbre_codes_.exact(code, n);
    // The pointer leads into the entry itself and must not be used after fermer.
    return v ? &entree(v).texte : nullptr;
}

const Octets* Table_ext_ins::chercher_code(const std::string& texte) const
{
    return chercher_code(texte.data(), texte.size());
}

const Octets* Table_ext_ins::chercher_code(const char* texte, std::size_t n) const
{
    const std::uint32_t v = arbre_textes_.exact(reinterpret_cast<const std::uint8_t*>(texte), n);
    return v ? &entree(v).code : nullptr;
}

int Table_ext_ins::parametres(const Octets& code) const
{
    const std::uint32_t v = arbre_codes_.exact(code.data(), code.taille());
    // An unknown code and an ordinary entry both give -1.
    return v ? entree(v).parametres : -1;
}

bool Table_ext_ins::retirer(const Octets& code)
{
    const std::uint32_t e = arbre_codes_.exact(code.data(), code.taille());
    if (e == 0) return false;
    modifiee();
    const std::string& texte = entree(e).texte;
    const auto* t = reinterpret_cast<const std::uint8_t*>(texte.data());
    const std::uint32_t i = arbre_textes_.exact(t, texte.size());
    // The text goes only if insertion gives this same code for it. After "41=A" and then "42=A" in
    // mode 0, removing 42 leaves A inserting 41.
    if (i != 0 && entree(i).code == code) arbre_textes_.retirer(t, texte.size());
    arbre_codes_.retirer(code.data(), code.taille());
    return true;
}

std::size_t Table_ext_ins::retirer_codes(const std::vector<Octets>& codes, Retraits* retraits)
{
    modifiee();
    std::size_t retirees = 0;
    // A sorted copy, since the binary search below needs order.
    const std::vector<Octets> tries = [&] {
        std::vector<Octets> v = codes;
        std::sort(v.begin(), v.end());
        return v;
    }();
    // The list is complete before the loop starts, so the tree can be changed during the walk. All
    // the texts that insert a listed code are removed, not just the one that extraction pairs with
    // it.
    for (const Entree_table* e : entrees_insertion()) {
        // An entry made by the constructor: a one-byte code whose text is that byte's own tag. It
        // is kept, so the byte can still be inserted by its tag.
        const bool integree = e->code.taille() == 1 && e->texte.size() == 4 &&
                              e->texte.compare(0, 4, balise_octet(e->code.octet(0)).data(), 4) == 0;
        if (integree || !std::binary_search(tries.begin(), tries.end(), e->code)) continue;
        const auto* t = reinterpret_cast<const std::uint8_t*>(e->texte.data());
        // The number is noted before the removal, as the tree could not give it afterwards.
        if (retraits) retraits->emplace_back(false, arbre_textes_.exact(t, e->texte.size()));
        arbre_textes_.retirer(t, e->texte.size());
        ++retirees;
    }
    // A code listed twice is found once, so it is counted once. A code present on both sides adds
    // at least 2 to the total.
    for (const Octets& c : codes)
        if (const std::uint32_t v = arbre_codes_.exact(c.data(), c.taille())) {
            if (retraits) retraits->emplace_back(true, v);
            arbre_codes_.retirer(c.data(), c.taille());
            ++retirees;
        }
    return retirees;
}

void Table_ext_ins::remettre(const Retraits& retraits)
{
    modifiee();
    for (const auto& [extraction, v] : retraits) {
        // The number still leads to the entry because removal left it in its block; the list is
        // useless once fermer has run.
        const Entree_table& e = entree(v);
        if (extraction)
            arbre_codes_.ajouter(e.code.data(), e.code.taille(), v);
        else
            arbre_textes_.ajouter(reinterpret_cast<const std::uint8_t*>(e.texte.data()), e.texte.size(), v);
    }
}

std::size_t Table_ext_ins::encoder(std::string_view texte, std::string& octets, Output& messages) const
{
    // The longest loaded text bounds the search. The minimum of 10 bytes covers the four-character
    // tags, which taille_max_texte_ leaves out.
    const std::size_t W = std::max<std::uint32_t>(taille_max_texte_, 10);
    std::size_t perdus = 0;
    for (std::size_t p = 0; p < texte.size();) {
        const std::size_t n = std::min(W, texte.size() - p);
        std::size_t k = 0;
        if (const Octets* code = code_du_plus_long_texte(texte.data() + p, n, k)) {
            octets.append(reinterpret_cast<const char*>(code->data()), code->taille());
            p += k;
            continue;
        }
        // Reported and skipped as Ext_ins.inserer does: a whole UTF-8
        // character, in a window that never ends inside one.
        std::size_t c = 0;
        // c receives the length of the character skipped, and the loop relies on it to move
        // forward.
        const std::string message = message_inconnu(texte.data() + p, n, texte.size() - p, false, c);
        for (const char o : message) messages << o;
        ++perdus;
        p += c;
    }
    return perdus;
}

void Table_ext_ins::decoder(const std::uint8_t* p, std::size_t n, std::string& texte) const
{
    const auto ajouter_texte = [&](const std::string& t) { texte += t; };
    const auto ajouter_brut = [&](const char* b, std::size_t k) { texte.append(b, k); };
    // decoder_element returns the number of bytes it used, and hands over its text either as a
    // string or as raw characters. Both are appended, so what texte already held is kept.
    for (std::size_t i = 0; i < n;) i += decoder_element(p + i, n - i, ajouter_texte, ajouter_brut);
}
