#pragma once
// A whole file written anew. The bytes go to a temporary file beside the
// target, which takes the target's place only when the run has finished
// (`valider`); a run that stops before (an error, an early return) leaves
// the old file as it was and no temporary file behind. Only a regular file,
// or a name that does not exist yet, is replaced so; a symbolic link is
// followed to its file, and anything else (a device, a pipe) is written in
// place. Messages name the file as the user gave it.
#include <string>

#include "data/fichier.hpp"

class Remplacement : public Fichier {
public:
    Remplacement() = default;
    Remplacement(const char* chemin, const char* mode = "wb") { ouvrir(chemin, mode); }
    ~Remplacement() { abandonner(); }

    // Throws fopen_error naming `chemin`, as opening it for writing would.
    void ouvrir(const char* chemin, const char* mode = "wb");
    // As ouvrir, but only when the bytes can go to a temporary file beside
    // the target: otherwise returns false, with nothing opened and the
    // target untouched (a writer that still reads the old file then keeps
    // its result in memory and calls ouvrir afterwards).
    bool ouvrir_a_cote(const char* chemin, const char* mode = "wb");
    // Ends the run: closes the file and puts it in the target's place, with
    // the old file's mode (0666 less the umask for a new one). Throws
    // fwrite_error naming the target; the old file then stays as it was.
    void valider();
    // Drops what was written; the target stays as it was.
    void abandonner();
    // Drops what was written and removes an older file of the target's name
    // (a regular file, or a link to one), so that it cannot pass for the
    // output of this failed run. Devices and pipes stay.
    void effacer();

    // True when the target is, as a file, the one that `autre` names.
    bool meme_fichier(const char* autre) const;
    // True while the bytes go straight to the target (a device, a pipe).
    bool en_place() const { return is_open() && temporaire_.empty(); }
    // Reads back n bytes written before, from `position` on (the temporary
    // file is open for reading too). False when written in place, or when
    // fewer bytes came; throws fwrite_error when the bytes held by the
    // stream cannot reach the file.
    bool relire(void* dest, std::size_t n, std::size_t position);

private:
    bool preparer(const char* chemin, const char* mode, bool en_place_permis);

    std::string nom_;         // the target as the user named it
    std::string reel_;        // the target, its symbolic links followed
    std::string temporaire_;  // empty when written in place
};

// Removes the file of that name when it is a regular file (or a link to
// one); devices and pipes stay.
void effacer_fichier(const char* chemin);

// True when both names designate one regular file (same device and inode).
bool meme_fichier(const char* a, const char* b);
