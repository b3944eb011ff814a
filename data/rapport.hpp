#pragma once
// What a tool reports to when its return value is its result: the sink of
// its messages and whether it failed (a file not opened, read or written, a
// refused run). The caller decides what a failure means for its batch.
#include <type_traits>

#include "data/error.hpp"
#include "data/output.hpp"

class Rapport {
public:
    explicit Rapport(Output& messages) : messages_(messages) {}

    Output& messages() const { return messages_; }
    void echouer() { echec_ = true; }
    // Prints the error's text and a line feed, and records the failure.
    void echouer(const error& e)
    {
        messages_ << e << '\n';
        echec_ = true;
    }
    bool echec() const { return echec_; }

private:
    Output& messages_;
    bool echec_ = false;
};

// Whether the error is of kind E (E the whole family, or one of its kinds).
template <class E>
bool de_genre(const error& e)
{
    if constexpr (std::is_base_of_v<E, error>)
        return true;
    else
        return dynamic_cast<const E*>(&e) != nullptr;
}

// Runs a tool's work (which returns whether the run succeeded); an error of
// one of the kinds E... ends it, printed on the sink with a line feed, and
// the run fails. Other exceptions go on to the caller.
template <class... E, class F>
bool rapporter_erreurs(Output& messages, F&& travail)
{
    try {
        return travail();
    } catch (const error& e) {
        if (!(... || de_genre<E>(e))) throw;
        messages << e << '\n';
        return false;
    }
}
