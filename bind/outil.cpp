/*
 * Wraps a tool's run in its start and end lines on sortie, and passes a failure on to
 * signaler_echec.
 */
#include "bind/outil.hpp"

#include "data/echec.hpp"
#include "data/output.hpp"
#include "data/rapport.hpp"

bool executer_outil(const std::string& debut, const std::string& fin, const std::function<bool(Output&)>& outil)
{
    *sortie << debut;
    // An exception here skips fin and the recording.
    const bool reussi = outil(*sortie);
    *sortie << fin;
    retenir_echec(!reussi);
    return reussi;
}

Output& console() { return *sortie; }

void retenir_echec(bool echec)
{
    if (echec) signaler_echec();
}

void retenir_echec(const Rapport& r) { retenir_echec(r.echec()); }
