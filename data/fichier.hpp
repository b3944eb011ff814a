#pragma once
// A file opened with the modes of fopen, whose bytes go through its
// descriptor: pread and pwrite at the object's own position (read and write
// for a pipe or a terminal). It keeps the opened path and the file's recorded
// length, and gives byte and block reads and writes, a checked seek, and
// whole-text loading with line ends made line feeds.
//
// Reads and writes go through a buffer of the object's own, so that a seek
// costs one look at the file's length and no write. Bytes written wait in
// that buffer until close, a switch between reading and writing, a write
// that does not fit, or a call to vider_fichiers() (made by every tool of the
// script library) or to open (of any Fichier), so that a tool or another
// handle on the same file sees them; what is still held at exit, os.exit
// included, is written then (data/attente.hpp lists the objects that hold
// bytes).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "data/buffer.hpp"
#include "data/error.hpp"

class Fichier {
public:
    Fichier() = default;
    Fichier(const char* path, const char* mode) { open(path, mode); }
    // Closes without a word: a write error still pending is lost, so a
    // writer calls close() itself.
    ~Fichier() { fermer_sans_erreur(); }
    Fichier(const Fichier&) = delete;
    Fichier& operator=(const Fichier&) = delete;

    // Throws fopen_error; the object is closed after a failure. The bytes
    // that other Fichier objects hold are written first.
    void open(const char* path, const char* mode);
    // Throws fwrite_error when bytes written could not all reach the file;
    // the object is closed either way.
    void close();
    bool is_open() const { return file != nullptr; }

    // Writes report a failure with fwrite_error when the object finds it:
    // the write that does not fit in its buffer, close, a read after writes,
    // or a seek on anything but a regular file (a device or a pipe is a
    // stream: a seek sends it what it was given).
    int get();                 // 0..255, or -1 at end of file
    void put(std::int32_t v);  // low 8 bits
    std::int32_t tell();
    // Origin 0 start, 1 current position, 2 end; throws fseek_error when the
    // target lies outside 0..size or the origin is unknown. The size is
    // looked up anew, bytes held past the file's end included.
    void seek(std::int32_t offset, int origin);
    std::int32_t refresh_size();
    bool at_end();
    std::int32_t taille_enregistree() const { return size; }
    const std::string& chemin() const { return path; }

    std::size_t read_raw(void* dest, std::size_t elem, std::size_t count);
    // Straight to the file, after what the buffer holds; returns the number
    // of elements written (fewer when the file refused bytes).
    std::size_t write_raw(const void* src, std::size_t elem, std::size_t count);
    // Writes n bytes or throws fwrite_error.
    void ecrire(const void* src, std::size_t n);

    // Appends up to count bytes (never past the recorded size); returns how many.
    std::int32_t read(Buffer& b, std::int32_t count);
    // Writes the first count bytes (all for -1, never more than b holds); returns b's size.
    std::int32_t write(const Buffer& b, std::int32_t count = -1);

    // Whole file, a leading UTF-8 byte-order mark left out, line ends made
    // line feeds. The array form is malloc'ed, ends with one zero byte, and
    // count receives the number of bytes before it; the buffer form appends.
    char* load_text(std::int32_t& count);
    void load_text(Buffer& b);
    std::string load_text();

    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Sends the bytes the buffer holds to the file; throws fwrite_error
    // (those bytes are then dropped).
    void ecrire_attente();

    // The stream, null when closed: for calls on its descriptor (fsync).
    // The bytes the object holds are not in it: ecrire_attente() first.
    std::FILE* flux() const { return file; }

protected:
    void exiger_ouvert() const;
    // Takes an open stream, shown under the given name in messages.
    void adopter(std::FILE* f, const std::string& nom);
    void fermer_sans_erreur();
    // Forgets the stream without closing it, for a caller that owns it;
    // bytes still held are dropped (ecrire_attente() first to keep them).
    void detacher();

private:
    friend class Attente;
    friend void vider_fichiers();
    friend void envoyer_fichiers();

    enum class Etat : unsigned char { libre, lecture, ecriture };

    void prendre(std::FILE* f, const std::string& nom);
    void envoyer() noexcept;
    // What any object read ahead before the call is read again.
    static void oublier_lectures();
    int get_lent();
    bool fenetre_valide() const;
    std::size_t lire(std::uint8_t* dest, std::size_t n);
    void refuser_ecriture();
    void finir_ligne(const std::uint8_t* p, std::size_t n);
    std::int64_t taille_systeme();
    std::size_t systeme_lire(std::uint8_t* dest, std::size_t n, std::int64_t depuis);
    std::size_t systeme_ecrire(const std::uint8_t* src, std::size_t n, std::int64_t vers);

    std::FILE* file = nullptr;
    std::string path;
    std::int32_t size = 0;
    bool ecrit_ = false;  // bytes written since the file was opened

    int fd_ = -1;
    bool positionnable_ = false;  // read and written at positions (not a pipe)
    bool regulier_ = false;       // a regular file, whose seeks keep the buffer
    bool ajout_ = false;          // opened to append: every write goes to the end
    bool terminal_ = false;       // written line by line
    bool inscriptible_ = false;   // opened for writing
    bool perdu_ = false;          // bytes that a flush made elsewhere could not write
    Etat etat_ = Etat::libre;
    std::int64_t pos_ = 0;        // where the next byte is read or written
    // The buffer holds the file's bytes from `base_` (read ahead), or bytes
    // to be written at `base_`, every one of them (no gaps).
    std::int64_t base_ = 0;
    std::size_t plein_ = 0;
    std::unique_ptr<std::uint8_t[]> tampon_;
    std::uint64_t lu_a_ = 0;  // the process's count of writes when the bytes were read
    // The file's length at the last look, to see a change made behind the
    // object's back.
    std::int64_t vu_taille_ = -1;
    // The objects that hold bytes to write (or a loss to report), linked.
    Fichier* suivant_ = nullptr;
    Fichier* precedent_ = nullptr;
    bool inscrit_ = false;
};

// Sends the bytes that every Fichier holds to its file, so that a tool or
// another reader sees them; throws fwrite_error for the first that fails
// (all are tried; the failed ones' bytes are dropped). What objects read
// afterwards comes from the files again.
void vider_fichiers();
// The same without a word: a failure is reported by the next call on the
// object that held the bytes (or by its close, or at exit).
void envoyer_fichiers();
