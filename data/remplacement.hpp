#pragma once
// A whole file written anew, as a Fichier: the rule of Fichier_entier (a
// temporary file beside the target, which takes its place only when the run
// has finished with `valider`). A run that stops before (an error, an early
// return) leaves the old file as it was and no temporary file behind; a
// regular file with no room for a temporary file beside it is refused, never
// written in place. Messages name the file as the user gave it.
#include <string>

#include "data/fichier.hpp"
#include "fichier_entier/fichier_entier.hpp"

class Remplacement : public Fichier {
public:
    Remplacement() = default;
    Remplacement(const char* chemin, const char* mode = "wb") { ouvrir(chemin, mode); }
    ~Remplacement() { abandonner(); }

    // Throws fopen_error naming `chemin`: the open error of the file, or
    // "Impossible de créer un fichier temporaire à côté de \"PATH\"".
    void ouvrir(const char* chemin, const char* mode = "wb");
    // Ends the run: the file takes the target's place, with the old file's
    // mode (0666 less the umask for a new one). Throws fwrite_error naming
    // the target; the old file then stays as it was.
    void valider();
    // Drops what was written; the target stays as it was.
    void abandonner();

    // True when the target is, as a file, the one that `autre` names.
    bool meme_fichier(const char* autre) const;
    // True while the bytes go straight to the target (a device, a pipe).
    bool en_place() const { return is_open() && sortie_.direct(); }
    // Reads back n bytes written before, from `position` on (the temporary
    // file is open for reading too). False when written in place, or when
    // fewer bytes came; throws fwrite_error when the bytes held by the
    // stream cannot reach the file.
    bool relire(void* dest, std::size_t n, std::size_t position);

private:
    std::string nom_;  // the target as the user named it
    Fichier_entier sortie_{".tavrel-"};
};
