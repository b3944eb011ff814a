// Any bytes cut in two: a character table with control codes ("$XX=TEXT,N"
// lines among the others), and bytes decoded through it. Decoding must give
// what the extraction writes with no pointer, the text must encode, and
// removing every code must leave only raw-byte tags.
#include <cstdlib>

#include "fuzz/fuzz.hpp"
#include "fuzz/table_modes.hpp"

std::vector<std::string> fuzz::graines()
{
    return {std::string("\x40") + "41=A\n$F0=<col>,1\n$F1=<pos>,2\nFF=<FIN>\\n\n" + "A\xF0\x41\xF1\x01",
            std::string("\x20") + "$F0=a,b,3\n$F0=<c>,0\n$F=x,255\n$F0\n$F0=y,256\n" + "\xF0\xF0\xF0\xF0",
            std::string("\x80") + "/FF=<END>\n*FE\n$FE01=<nom>,1\n4142=AB\n" + "AB\xFE\x01\xFE\xFF"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n)
{
    std::string lignes, octets;
    fuzz::couper(d, n, lignes, octets);
    fuzz::dans_chaque_mode(lignes, octets, [](Table_ext_ins& t, const Buffer& b, const Output_buffer& extrait,
                                              Table_pointeurs&, Output_buffer& messages) {
        std::string decode;
        t.decoder(b.data(), b.bytes().size(), decode);
        if (decode != std::string(extrait.bytes().begin(), extrait.bytes().end())) std::abort();
        std::string encode;
        t.encoder(decode, encode, messages);
        messages.clear();

        std::vector<Octets> codes;
        for (const auto& e : t.extraction()) {
            const int k = t.parametres(e.first);
            if (k < -1 || k > 255) std::abort();
            codes.push_back(e.first);
        }
        for (const Octets& c : codes)
            if (!t.retirer(c)) std::abort();
        if (!t.extraction().empty()) std::abort();
        std::string brut;
        t.decoder(b.data(), b.bytes().size(), brut);
        if (brut.size() != 4 * b.bytes().size()) std::abort();
    });
    return 0;
}
