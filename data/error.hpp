#pragma once
// The error family: each exception carries one message text. Thrown by value,
// caught by reference. A standard exception whose what() is the text, so that
// code which knows nothing of this family (the script guard) reports it.
#include <exception>
#include <string>

class error : public std::exception {
public:
    explicit error(const char* texte) : texte_(texte ? texte : "") {}
    explicit error(const std::string& texte) : texte_(texte) {}
    const char* message() const { return texte_.c_str(); }
    const char* what() const noexcept override { return texte_.c_str(); }

private:
    std::string texte_;
};

class fopen_error : public error {
public:
    using error::error;
    // "fopen_error : Impossible d'ouvrir le fichier \"PATH\"".
    static fopen_error pour(const std::string& chemin)
    {
        return fopen_error("fopen_error : Impossible d'ouvrir le fichier \"" + chemin + "\"");
    }
};

class fseek_error : public error {
public:
    using error::error;
};

// A write that did not reach the file (a full disk, a device that refuses
// bytes): "Impossible d'écrire dans le fichier \"PATH\"".
class fwrite_error : public error {
public:
    using error::error;
    static fwrite_error pour(const std::string& chemin)
    {
        return fwrite_error("Impossible d'écrire dans le fichier \"" + chemin + "\"");
    }
};
