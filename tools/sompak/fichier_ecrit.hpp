#pragma once
// Files written whole: a run that fails leaves the old file as it was.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "fichier_entier/fichier_entier.hpp"

namespace sompak {

// A regular file, or a name not taken yet, is written to a temporary file
// beside it that replaces it only at `valider` (see Fichier_entier). A device
// or a pipe is written directly, but only at `valider`, so that a failed run
// writes nothing to it.
class Fichier_ecrit {
public:
    // Fichier_entier::ouverte, or why the file cannot be written.
    Fichier_entier::Ouverture ouvrir(const std::string& path);
    // Where the next bytes go, from the start of the new contents.
    bool placer(long offset);
    bool ecrire(const void* bytes, std::size_t count);
    // Appends n bytes (all that is left for n < 0) of `from`, to a new file.
    bool recopier(std::FILE* from, long n);
    // Puts the new contents in place; false (and the old file untouched,
    // when it is replaced) when anything failed.
    bool valider();
    // Whether the bytes go to a device or a pipe rather than a new file.
    bool direct() const { return fichier_.direct(); }

private:
    Fichier_entier fichier_{".sompak-"};
    bool echec_ = false;
    std::vector<unsigned char> en_attente_;  // for a device: held until valider
};

// The message for a file that cannot be opened for writing: "unable to
// open WHAT file PATH for writing", or the refusal of a file with no room
// for a temporary file beside it.
void dire_non_ouvert(Fichier_entier::Ouverture raison, const char* what, const std::string& path);

}  // namespace sompak
