#include "data/echec.hpp"

namespace {
bool echec = false;
}

void signaler_echec() { echec = true; }
bool echec_signale() { return echec; }
