#include <gtest/gtest.h>

#include <string>

#include "bind/outil.hpp"
#include "data/echec.hpp"
#include "data/output.hpp"
#include "data/rapport.hpp"
#include "tests/support.hpp"

// The start line, the tool's own messages in their place, the end line; a
// tool that fails records the batch's failure, and its outcome is returned.
TEST(Outil, StartLineToolEndLineAndTheFailure)
{
    struct Cas {
        bool reussi;
    } cas[] = {{true}, {false}};
    for (const Cas& c : cas) {
        effacer_echec();
        bool rendu = !c.reussi;
        const std::string console = console_de([&] {
            rendu = executer_outil("Début du fichier 'a'...\n", "Fin !\n\n", [&](Output& o) {
                o << "message " << 1 << '\n';
                return c.reussi;
            });
        });
        EXPECT_EQ(console, "Début du fichier 'a'...\nmessage 1\nFin !\n\n");
        EXPECT_EQ(rendu, c.reussi);
        EXPECT_EQ(echec_signale(), !c.reussi);
    }
    effacer_echec();
}

TEST(Outil, AnOutcomeReachesTheBatch)
{
    effacer_echec();
    retenir_echec(false);
    EXPECT_FALSE(echec_signale());
    Output_buffer tampon;
    Rapport r(tampon);
    retenir_echec(r);
    EXPECT_FALSE(echec_signale());
    r.echouer(error("Erreur"));
    EXPECT_EQ(std::string(tampon.bytes().begin(), tampon.bytes().end()), "Erreur\n");
    retenir_echec(r);
    EXPECT_TRUE(echec_signale());
    effacer_echec();
}
