#pragma once
// A file written whole: the one rule by which every program of the project
// writes a file. The new bytes go to a temporary file beside the target,
// which takes the target's place only once they are all on the disk
// (`valider`); a run that stops before (a failure, an early return, a kill)
// leaves the old file byte for byte. A regular file is never written in
// place: when no temporary file can be made beside it (a folder closed to
// writing, no free inode), nothing is opened and the caller refuses the run
// with its own words. A symbolic link is followed to its file and stays a
// link; a device or a pipe cannot be replaced and is written directly.
//
// Standard library and system calls only: tavrel, tessil and sompak all link
// it, and it knows nothing of them.
#include <cstdio>
#include <string>

class Fichier_entier {
public:
    enum Ouverture {
        ouverte,          // flux() takes the bytes
        impossible,       // the target cannot be written (errno says why): an open error
        sans_temporaire,  // an existing regular file with no room beside it
    };

    // `prefixe` begins the temporary file's name (".tessil." for instance),
    // so that one left by a killed run says whose it is.
    explicit Fichier_entier(const char* prefixe) : prefixe_(prefixe) {}
    Fichier_entier(const Fichier_entier&) = delete;
    Fichier_entier& operator=(const Fichier_entier&) = delete;
    ~Fichier_entier() { abandonner(); }

    // Opens the stream for `nom` (as the user gave it) with the fopen mode
    // `mode` ("wb", "w"...). A new file gets 0666 less the umask, a
    // replaced one keeps its mode (and its owner where the system allows).
    Ouverture ouvrir(const std::string& nom, const char* mode = "wb");

    std::FILE* flux() const { return flux_; }
    // True while the bytes go straight to the target (a device, a pipe).
    bool direct() const { return flux_ != nullptr && temporaire_.empty(); }

    // Copies n bytes (all that is left for n < 0) of `source`, from where it
    // stands, to the stream: the old file's bytes around a block that a run
    // changes. False on a short read or a failed write.
    bool recopier(std::FILE* source, long long n);

    // Hands what was written so far to the system and, for a new file, has
    // the disk start taking it, so that valider is left with less to wait
    // for. False when the bytes could not be handed over.
    bool pousser();

    // Flushes, syncs, closes and renames over the target. False when any
    // step failed: the target is then as it was and the temporary file gone.
    bool valider();
    // Drops what was written; the target stays as it was.
    void abandonner();

private:
    std::string prefixe_;
    std::string cible_;       // the target, its symbolic links followed
    std::string temporaire_;  // empty when written directly
    std::FILE* flux_ = nullptr;
};

// True when both names designate one regular file (same device and inode).
bool meme_fichier(const char* a, const char* b);
// True when the name designates the file open on the descriptor, whatever
// its kind.
bool meme_fichier(const char* nom, int fd);
