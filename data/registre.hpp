#pragma once
// The records of the Buffer, Fichier and Output objects owned by script
// handles. A handle's collector destroys its object only when the object is
// recorded here under the handle's kind; views and null handles never are.
#include <cstddef>
#include <unordered_map>

enum Genre : int { genre_buffer = 0, genre_fichier = 1, genre_output = 2 };

class Registre {
public:
    void ajouter(const void* objet, Genre genre) { fiches_[objet] = genre; }
    // Removes the record and returns true when objet is recorded with that kind.
    bool retirer(const void* objet, Genre genre);
    std::size_t size() const { return fiches_.size(); }

private:
    // A live object has one address, so a map keeps the "first record" rule
    // while collection stays constant-time with thousands of handles.
    std::unordered_map<const void*, Genre> fiches_;
};

extern Registre registre;
