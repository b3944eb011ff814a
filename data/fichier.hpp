#pragma once
// A file over a standard stream: the opened path, the file's recorded length,
// byte and block reads and writes, a checked seek, and whole-text loading with
// line ends made line feeds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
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

    // Throws fopen_error; the object is closed after a failure.
    void open(const char* path, const char* mode);
    // Throws fwrite_error when bytes written could not all reach the file;
    // the object is closed either way.
    void close();
    bool is_open() const { return file != nullptr; }

    // Writes report a failure with fwrite_error when the stream finds it:
    // the write that fills its buffer, a seek, close.
    int get();                 // 0..255, or -1 at end of file
    void put(std::int32_t v);  // low 8 bits
    std::int32_t tell();
    // Origin 0 start, 1 current position, 2 end; throws fseek_error when the
    // target lies outside 0..size or the origin is unknown.
    void seek(std::int32_t offset, int origin);
    std::int32_t refresh_size();
    bool at_end();
    std::int32_t recorded_size() const { return size; }
    const std::string& chemin() const { return path; }

    std::size_t read_raw(void* dest, std::size_t elem, std::size_t count);
    std::size_t write_raw(const void* src, std::size_t elem, std::size_t count);
    // Writes n bytes or throws fwrite_error.
    void ecrire(const void* src, std::size_t n);

    // Appends up to count bytes (never past the recorded size); returns how many.
    std::int32_t read(Buffer& b, std::int32_t count);
    // Writes the first count bytes (all for -1, never more than b holds); returns b's size.
    std::int32_t write(const Buffer& b, std::int32_t count = -1);

    // Whole file, a leading UTF-8 byte-order mark left out, line ends made
    // line feeds. The array form is malloc'ed, ends
    // with one zero byte, and count receives the number of bytes before it.
    char* load_text(std::int32_t& count);
    void load_text(Buffer& b);

    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The stream, null when closed (for sinks that write to it directly).
    std::FILE* stream() const { return file; }

protected:
    void require_open() const;
    // Takes an open stream, shown under the given name in messages.
    void adopter(std::FILE* f, const std::string& nom);
    void fermer_sans_erreur();
    // Sends the bytes held by the stream to the file; throws fwrite_error.
    void vider();

private:
    std::string load_normalised();
    [[noreturn]] void echec_ecriture();

    std::FILE* file = nullptr;
    std::string path;
    std::int32_t size = 0;
    bool ecrit = false;  // bytes written since the last flush
};
