/*
 * Latches failures in a flag private to this unit; repeats change nothing until effacer_echec
 * lowers it.
 */
#include "data/echec.hpp"

#include "data/output.hpp"

namespace {
bool echec = false;
}

void signaler_echec() { echec = true; }
bool echec_signale() { return echec; }

void signaler_echec(const error& e)
{
    *sortie << e << '\n';
    signaler_echec();
}

void effacer_echec() { echec = false; }
