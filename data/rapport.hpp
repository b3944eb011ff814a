#pragma once
// What a tool reports to when its return value is its result: the sink of
// its messages and whether it failed (a file not opened, read or written, a
// refused run). The caller decides what a failure means for its batch.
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
