#pragma once
// IPS patches: applying one to a file in place, and creating one from a
// source file and its modified version. Both print their messages on
// `sortie` and return false when the work could not be done.

// Applies the patch to the file, record by record; records already applied
// stay applied when a later one turns out incorrect. A record beyond the end
// of the file leaves as fseek_error.
bool patcher(const char* fichier, const char* patch);

// Writes the patch that turns the source file into the modified file. A
// modified file shorter than the source keeps the source's tail: IPS cannot
// shorten a file.
bool creer_patch(const char* source, const char* modifie, const char* patch);
