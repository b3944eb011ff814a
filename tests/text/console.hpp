/*
 * Gives each text tool an overload without the Output parameter, so that a test calls it with
 * paths and numbers alone. Each overload builds its start line and hands the tool, wrapped in a
 * lambda, to one shared runner that passes it the global sortie. The tool's bool result ends
 * there: callers see the console text and the failure mark.
 */
#pragma once
// The text tools as a script runs them: the start line, the tool's messages
// and the end line on the console, a failure recorded for the batch.
#include <cstdint>
#include <cstdio>
#include <string>

#include "data/echec.hpp"
#include "data/output.hpp"
#include "text/fixe.hpp"
#include "text/supprimer_mots.hpp"

namespace console {

template <class F>
void executer(const std::string& debut, const char* fin, F&& outil)
{
    *sortie << debut;
    const bool reussi = outil(*sortie);
    *sortie << fin;
    // Success leaves the mark as it is: a failure stays recorded until it is cleared, so tests
    // clear it between runs.
    if (!reussi) signaler_echec();
}

}  // namespace console

inline void extraire_fixe(const char* rom, const char* table, const char* texte, std::int32_t offset,
                          std::int32_t nombre, std::int32_t taille)
{
    console::executer(std::string("Extraction fixe du fichier '") + texte + "' à partir du fichier '" + rom + "'...\n",
                      "Extraction fixe terminée !\n\n",
                      [&](Output& o) { return extraire_fixe(rom, table, texte, offset, nombre, taille, o); });
}

inline void inserer_fixe(const char* rom, const char* table, const char* texte, std::int32_t offset,
                         std::int32_t nombre, std::int32_t taille)
{
    console::executer(std::string("Insertion fixe du fichier '") + texte + "' dans le fichier '" + rom + "'...\n",
                      "Insertion fixe terminée !\n\n",
                      [&](Output& o) { return inserer_fixe(rom, table, texte, offset, nombre, taille, o); });
}

inline void supprimer_mots(const char* entree, const char* sortie_texte, const char* liste)
{
    console::executer(std::string("Suppression des mots de la liste '") + liste + "' dans le fichier '" + entree +
                          "'...\n",
                      "Suppression terminée !\n\n", [&](Output& o) {
                          // The fourth argument selects the tool itself; with three, this wrapper
                          // would call itself.
                          const bool reussi = supprimer_mots(entree, sortie_texte, liste, o);
                          std::fflush(stdout);
                          return reussi;
                      });
}
