#pragma once
// What a tool reports on the sink it is given, and a patch applied to a file
// of the test's folder.
#include <string>

#include "data/output.hpp"
#include "data/patchs.hpp"
#include "tests/support.hpp"

// f receives the sink.
template <class F>
std::string messages_de(F&& f)
{
    Output_buffer o;
    f(static_cast<Output&>(o));
    return std::string(o.bytes().begin(), o.bytes().end());
}

struct Course {
    bool ok;
    std::string messages;
};

// The file "cible" of the test's folder holds `cible`, the patch file of the
// given name `patch`: patcher applies one to the other.
inline Course patcher_test(const Octets_bruts& cible, const std::string& nom_patch, const Octets_bruts& patch)
{
    const std::string f = chemin_test("cible"), p = chemin_test(nom_patch);
    ecrire(f, cible);
    ecrire(p, patch);
    bool ok = false;
    const std::string messages = messages_de([&](Output& o) { ok = patcher(f.c_str(), p.c_str(), o); });
    return {ok, messages};
}
