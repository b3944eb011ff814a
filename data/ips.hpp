#pragma once
// IPS and BPS patches: applying one to a file, whose new version is written
// whole, and creating one from a source file and its modified version. Both
// print their messages on `sortie` and return false when the work could not
// be done.

// Applies the patch to the file. The whole patch is read and checked first:
// an incorrect one leaves the file exactly as it was. Records past the end
// grow the file with zero bytes up to them; a length after the trailer cuts
// the file to it.
bool patcher(const char* fichier, const char* patch);

// Writes the patch that turns the source file into the modified file; a
// shorter modified file has its length written after the trailer. A patch
// that cannot be made, or that names one of its inputs, leaves an older
// file of its name as it was.
bool creer_patch(const char* source, const char* modifie, const char* patch);
