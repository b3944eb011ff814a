#include "tools/sompak/fichier_ecrit.hpp"

#include <new>
#include <system_error>

namespace sompak {

Fichier_entier::Ouverture Fichier_ecrit::ouvrir(const std::string& path)
{
    arreter();
    echec_ = false;
    en_attente_.clear();
    return fichier_.ouvrir(path);
}

bool Fichier_ecrit::placer(long offset)
{
    return !fil_.joinable() && fichier_.flux() && std::fseek(fichier_.flux(), offset, SEEK_SET) == 0;
}

bool Fichier_ecrit::ecrire(const void* bytes, std::size_t count)
{
    if (!fil_.joinable()) return ecrire_ici(bytes, count);
    std::unique_lock<std::mutex> verrou(verrou_);
    signal_.wait(verrou, [this] { return !bloc_plein_; });
    if (echec_) return false;
    const auto* from = static_cast<const unsigned char*>(bytes);
    bloc_.assign(from, from + count);
    bloc_plein_ = true;
    signal_.notify_all();
    return true;
}

bool Fichier_ecrit::ecrire_ici(const void* bytes, std::size_t count)
{
    if (!fichier_.flux() || echec_) return false;
    if (fichier_.direct()) {
        try {
            const auto* from = static_cast<const unsigned char*>(bytes);
            en_attente_.insert(en_attente_.end(), from, from + count);
        } catch (const std::bad_alloc&) {
            echec_ = true;
        }
    } else if (std::fwrite(bytes, 1, count, fichier_.flux()) != count) {
        echec_ = true;
    }
    return !echec_;
}

bool Fichier_ecrit::recopier(std::FILE* from, long n)
{
    if (echec_ || fil_.joinable() || fichier_.direct() || !fichier_.recopier(from, n)) echec_ = true;
    return !echec_;
}

void Fichier_ecrit::en_fond()
{
    if (fil_.joinable() || !fichier_.flux() || fichier_.direct()) return;
    bloc_plein_ = fini_ = false;
    try {
        fil_ = std::thread(&Fichier_ecrit::ecrivain, this);
    } catch (const std::system_error&) {
        // No thread to be had: the caller writes, as without.
    }
}

void Fichier_ecrit::ecrivain()
{
    std::unique_lock<std::mutex> verrou(verrou_);
    for (;;) {
        signal_.wait(verrou, [this] { return bloc_plein_ || fini_; });
        if (!bloc_plein_) return;
        // The block is this thread's until it says it is done with it.
        const bool deja = echec_;
        verrou.unlock();
        const bool ok = deja || (std::fwrite(bloc_.data(), 1, bloc_.size(), fichier_.flux()) == bloc_.size() &&
                                 fichier_.pousser());
        verrou.lock();
        if (!ok) echec_ = true;
        bloc_plein_ = false;
        signal_.notify_all();
    }
}

bool Fichier_ecrit::en_echec()
{
    if (!fil_.joinable()) return echec_;
    std::unique_lock<std::mutex> verrou(verrou_);
    signal_.wait(verrou, [this] { return !bloc_plein_; });
    return echec_;
}

void Fichier_ecrit::arreter()
{
    if (!fil_.joinable()) return;
    {
        std::lock_guard<std::mutex> verrou(verrou_);
        fini_ = true;
    }
    signal_.notify_all();
    fil_.join();
    bloc_.clear();
    bloc_.shrink_to_fit();
}

bool Fichier_ecrit::valider()
{
    arreter();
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
