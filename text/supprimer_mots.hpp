#pragma once
// Word removal: every occurrence of each listed word in an extracted text is
// enclosed in '<' and '>', so that it becomes a tag that the dictionary
// optimisers pass over.
#include <string>
#include <vector>

// A copy of the text with its tags masked (see masquer_balises).
std::string ombre(const std::string& texte);

// Offsets in texte of the non-overlapping occurrences of mot outside tags,
// taken from left to right.
std::vector<std::size_t> occurrences(const std::string& texte, const std::string& mot);

// The text with '<' before and '>' after each occurrence at the given offsets.
std::string encadrer(const std::string& texte, const std::vector<std::size_t>& positions,
                     std::size_t longueur);

class Output;

// The whole tool: reads entree and the word list liste, writes sortie_texte,
// prints a line per word on messages. File errors are reported there, never
// thrown; false then.
bool supprimer_mots(const char* entree, const char* sortie_texte, const char* liste, Output& messages);
