#pragma once
// Patch files, IPS or BPS: applying one to a file, whose new version is
// written whole, and creating one from a source file and its modified
// version. The codecs work on bytes in memory (data/ips.hpp, data/bps.hpp);
// here the format is chosen and the files are read and written. Both tools
// print their messages on the sink they are given and return false when the
// work could not be done.

class Output;

// Applies the patch to the file, in the format its header names. The whole
// patch is read and checked first: an incorrect one leaves the file exactly
// as it was. IPS records past the end grow the file with zero bytes up to
// them; a length after the trailer cuts the file to it.
bool patcher(const char* fichier, const char* patch, Output& o);

// Writes the patch that turns the source file into the modified file: BPS
// when the patch's name ends in ".bps" (in any case), IPS otherwise, where a
// shorter modified file has its length written after the trailer. A patch
// that cannot be made, or that names one of its inputs, leaves an older
// file of its name as it was.
bool creer_patch(const char* source, const char* modifie, const char* patch, Output& o);
