#pragma once
// One record, for the whole process, that a tool stopped on a failure (a file
// not opened, read or written, a refused run); notices about characters or
// words are not failures.
void signaler_echec();
bool echec_signale();

class error;
// Prints the error's text and a line feed on the console, and records the failure.
void signaler_echec(const error& e);
// Forgets the failures recorded so far (a new run, a test).
void effacer_echec();
