/*
 * Passes blocks through a single slot, bloc_ and taille_, from the calling thread to a writer
 * thread, with plein_ telling whose turn it is. remettre fills the slot, ecrivain writes from it
 * and clears plein_, and finir waits for that. One condition variable wakes both sides. When fil_
 * is not joinable, remettre calls write_ itself.
 */
#include "tools/sompak/ecriture_en_fond.hpp"

#include <system_error>

namespace sompak {

Ecriture_en_fond::Ecriture_en_fond(const Ecrire& write, bool en_fond) : write_(write)
{
    if (!en_fond) return;
    try {
        // Started in the body, since fil_ is declared before the mutex and flags the thread uses.
        fil_ = std::thread(&Ecriture_en_fond::ecrivain, this);
    } catch (const std::system_error&) {
        // Written by the caller, as without.
    }
}

Ecriture_en_fond::~Ecriture_en_fond()
{
    if (!fil_.joinable()) return;
    {
        std::lock_guard<std::mutex> verrou(verrou_);
        fini_ = true;
    }
    signal_.notify_all();
    fil_.join();
}

void Ecriture_en_fond::attendre(std::unique_lock<std::mutex>& verrou)
{
    signal_.wait(verrou, [this] { return !plein_; });
    if (erreur_) {
        const std::exception_ptr e = erreur_;
        // Cleared so that it is thrown once; echec_ stays set, so later calls return false.
        erreur_ = nullptr;
        std::rethrow_exception(e);
    }
}

bool Ecriture_en_fond::remettre(const std::uint8_t* from, std::size_t count)
{
    if (!fil_.joinable()) {
        if (!echec_ && !write_(from, count)) echec_ = true;
        return !echec_;
    }
    std::unique_lock<std::mutex> verrou(verrou_);
    attendre(verrou);
    if (echec_) return false;
    bloc_ = from;
    taille_ = count;
    plein_ = true;
    signal_.notify_all();
    return true;
}

bool Ecriture_en_fond::finir()
{
    if (!fil_.joinable()) return !echec_;
    std::unique_lock<std::mutex> verrou(verrou_);
    attendre(verrou);
    return !echec_;
}

void Ecriture_en_fond::ecrivain()
{
    std::unique_lock<std::mutex> verrou(verrou_);
    for (;;) {
        signal_.wait(verrou, [this] { return plein_ || fini_; });
        // fini_ ends the loop only with the slot empty: a block handed over before destruction is
        // still written.
        if (!plein_) return;
        // The block is this thread's until it says it is done with it.
        verrou.unlock();
        bool ok = false;
        std::exception_ptr erreur;
        try {
            ok = write_(bloc_, taille_);
        } catch (...) {
            erreur = std::current_exception();
        }
        verrou.lock();
        echec_ = echec_ || !ok;
        if (erreur) erreur_ = erreur;
        plein_ = false;
        signal_.notify_all();
    }
}

}  // namespace sompak
