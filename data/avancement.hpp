#pragma once
// The progress line of a long piece of work (a patch created or applied, an
// MTE search): on standard error, and only when it is a terminal, once the
// work has lasted 2 s; redrawn in place with a carriage return, and cleared
// when the work ends. Every other message of the programs goes to standard
// output; a run whose standard error is not a terminal writes nothing here.
#include <chrono>
#include <cstdint>
#include <string>

class Avancement {
public:
    // `nom` begins the line: "nom : 42 %".
    explicit Avancement(const char* nom);
    ~Avancement();
    Avancement(const Avancement&) = delete;
    Avancement& operator=(const Avancement&) = delete;

    // "nom : P %", P the share of `fait` in `total`, rounded down.
    void pourcentage(std::uint64_t fait, std::uint64_t total);
    // "nom : texte".
    void montrer(const std::string& texte);
    // Takes the line off the screen; the next update draws it again.
    void effacer();

private:
    std::string nom_;
    bool terminal_;
    std::chrono::steady_clock::time_point debut_;
    std::string ligne_;       // what was last asked for
    std::size_t affichee_ = 0;  // the length of the line on the screen, 0 when none
};
