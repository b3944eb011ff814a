#pragma once
// One record, for the whole process, that a tool stopped on a failure (a file
// not opened, read or written, a refused run); notices about characters or
// words are not failures.
void signaler_echec();
bool echec_signale();
