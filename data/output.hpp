#pragma once
// Output sinks: the console, a file or a byte buffer. `sortie` is the one
// console sink of the process.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/buffer.hpp"
#include "data/error.hpp"
#include "data/fichier.hpp"
#include "data/remplacement.hpp"

class Output {
public:
    virtual ~Output() = default;
    virtual Output& operator<<(std::int32_t n) = 0;        // "%d"
    virtual Output& operator<<(char c) = 0;                // one byte
    virtual Output& operator<<(const char* texte) = 0;     // up to the zero byte
    virtual Output& operator<<(const std::string& s) = 0;  // console and file stop at a zero byte
    virtual Output& operator<<(const Buffer& b) = 0;       // every byte
};

// The error's message text, as a NUL-terminated text.
Output& operator<<(Output& o, const error& e);

// The sinks: one writer whose insertions all come down to writing bytes
// where the sink writes; on the console and in a file, a standard string up
// to its first zero byte (as "%s" would).
class Output_flux : public Output {
public:
    Output& operator<<(std::int32_t n) final;
    Output& operator<<(char c) final;
    Output& operator<<(const char* texte) final;
    Output& operator<<(const std::string& s) override;
    Output& operator<<(const Buffer& b) override;

private:
    virtual void deposer(const char* p, std::size_t n) = 0;
};

// The console: standard output's stream, which the tools' own lines share.
class Output_std : public Output_flux {
    void deposer(const char* p, std::size_t n) override;
};

// A sink that is also a file: opened at construction (may throw fopen_error).
// Insertions after its file was closed through a view are ignored; a write
// that fails throws fwrite_error.
class Output_fichier : public Fichier, public Output_flux {
public:
    Output_fichier(const char* path, const char* mode) : Fichier(path, mode) {}

private:
    void deposer(const char* p, std::size_t n) override;
};

// A file sink for a whole file written anew (see Remplacement): the target
// is replaced only by valider().
class Output_remplacement : public Remplacement, public Output_flux {
public:
    Output_remplacement(const char* path, const char* mode = "wb") : Remplacement(path, mode) {}

private:
    void deposer(const char* p, std::size_t n) override;
};

// A sink that is also a buffer; it starts empty, and keeps every byte of a
// string.
class Output_buffer : public Buffer, public Output_flux {
public:
    using Output_flux::operator<<;
    Output& operator<<(const std::string& s) override;
    Output& operator<<(const Buffer& b) override;  // itself too: it doubles

private:
    void deposer(const char* p, std::size_t n) override;
};

extern Output* const sortie;
