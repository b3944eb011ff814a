// Registration of the script library, in its three groups.
#include "host/library.hpp"

#include "data/script.hpp"
#include "format/script.hpp"
#include "tables/script.hpp"
#include "text/script.hpp"

void register_library(lua_State* L)
{
    // Bit operations, then Buffer, Fichier, Output.
    register_bits(L);
    register_data(L);

    // Pointeur, Table_pointeurs, Table_ext_ins, then the module Ext_ins.
    register_tables(L);
    register_text_module(L);

    // The global tool functions.
    register_text_tools(L);    // extraire_fixe, inserer_fixe
    register_format_tools(L);  // optimiser_dte, optimiser_mte, mettre_en_forme
    register_text_removal(L);  // supprimer_mots
    register_data_tools(L);  // patcher, creer_patch: the last two
}
