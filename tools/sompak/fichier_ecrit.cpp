/*
 * Sends bytes by one of two routes, chosen by fichier_.direct(): to the stream at once, or into
 * en_attente_ until valider writes them together. Both share echec_: once a write or copy fails,
 * later ones are refused and valider abandons the file. Only ouvrir clears it, so a run goes
 * ouvrir, writes, then valider.
 */
#include "tools/sompak/fichier_ecrit.hpp"

#include <new>

namespace sompak {

Fichier_entier::Ouverture Fichier_ecrit::ouvrir(const std::string& path)
{
    echec_ = false;
    en_attente_.clear();
    return fichier_.ouvrir(path);
}

bool Fichier_ecrit::placer(long offset)
{
    // A failed seek leaves echec_ alone, so the caller must check the result before writing.
    return fichier_.flux() && std::fseek(fichier_.flux(), offset, SEEK_SET) == 0;
}

bool Fichier_ecrit::ecrire(const void* bytes, std::size_t count)
{
    if (!fichier_.flux() || echec_) return false;
    if (fichier_.direct()) {
        try {
            const auto* from = static_cast<const unsigned char*>(bytes);
            // Appended whatever placer did in between: two writes of 4 bytes give 8 in a row,
            // written from the stream's last position.
            en_attente_.insert(en_attente_.end(), from, from + count);
        } catch (const std::bad_alloc&) {
            echec_ = true;
        }
    } else if (std::fwrite(bytes, 1, count, fichier_.flux()) != count || !fichier_.pousser()) {
        // Each block is on its way to the disk at once: valider waits less.
        echec_ = true;
    }
    return !echec_;
}

bool Fichier_ecrit::recopier(std::FILE* from, long n)
{
    if (echec_ || fichier_.direct() || !fichier_.recopier(from, n)) echec_ = true;
    return !echec_;
}

bool Fichier_ecrit::valider()
{
    if (!fichier_.flux()) return false;
    bool ok = !echec_;
    if (ok && !en_attente_.empty())
        ok = std::fwrite(en_attente_.data(), 1, en_attente_.size(), fichier_.flux()) == en_attente_.size();
    en_attente_.clear();
    en_attente_.shrink_to_fit();
    if (!ok) {
        fichier_.abandonner();
        return false;
    }
    return fichier_.valider();
}

void dire_non_ouvert(Fichier_entier::Ouverture raison, const char* what, const std::string& path)
{
    if (raison == Fichier_entier::sans_temporaire)
        std::printf("unable to create a temporary file beside %s\n", path.c_str());
    else
        std::printf("unable to open %s file %s for writing\n", what, path.c_str());
}

}  // namespace sompak
