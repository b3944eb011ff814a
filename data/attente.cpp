/*
 * Links the Fichier objects with pending work through their own fields, newest first, so removal
 * needs no search. Draining repeats on the head until none is left; envoyer_fichiers walks the
 * list once.
 */
#include "data/attente.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/echec.hpp"
#include "data/fichier.hpp"

Fichier* Attente::premier = nullptr;

void Attente::inscrire(Fichier& f)
{
    if (f.inscrit_) return;
    static bool crochet = false;
    // on_exit hands the hook the exit status; a failed registration is tried again at the next
    // listing.
    if (!crochet) crochet = ::on_exit(a_la_sortie, nullptr) == 0;
    f.precedent_ = nullptr;
    f.suivant_ = premier;
    if (premier) premier->precedent_ = &f;
    premier = &f;
    f.inscrit_ = true;
}

void Attente::retirer(Fichier& f)
{
    if (!f.inscrit_) return;
    if (f.precedent_)
        f.precedent_->suivant_ = f.suivant_;
    else
        premier = f.suivant_;
    if (f.suivant_) f.suivant_->precedent_ = f.precedent_;
    f.suivant_ = f.precedent_ = nullptr;
    f.inscrit_ = false;
}

void Attente::a_la_sortie(int statut, void*)
{
    bool perte = false;
    // Ends only if ecrire_attente unlists the head even when it throws.
    while (premier) {
        try {
            premier->ecrire_attente();
        } catch (const error& e) {
            signaler_echec(e);
            perte = true;
        }
    }
    // _Exit replaces a zero status but flushes no stdio, hence the fflush.
    if (perte && statut == 0) {
        std::fflush(nullptr);
        std::_Exit(1);
    }
}

void vider_fichiers()
{
    Fichier::oublier_lectures();
    bool echec = false;
    std::string premier_message;
    while (Attente::premier) {
        try {
            Attente::premier->ecrire_attente();
        } catch (const error& e) {
            if (!echec) premier_message = e.message();
            echec = true;
        }
    }
    if (echec) throw fwrite_error(premier_message);
}

void envoyer_fichiers()
{
    Fichier::oublier_lectures();
    for (Fichier* f = Attente::premier; f;) {
        // Read first, since retirer would clear suivant_.
        Fichier* suivant = f->suivant_;
        f->envoyer();
        f = suivant;
    }
}
