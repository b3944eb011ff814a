#pragma once
// The Fichier objects that hold bytes not yet written (or a loss not yet
// reported), listed for the whole process: vider_fichiers() and
// envoyer_fichiers() send what they hold, an open sends it first, and what is
// still held when the process ends (the end of main, os.exit, any call of
// exit) is written then.
class Fichier;

class Attente {
public:
    // Lists f, once; the first listing installs the exit hook.
    static void inscrire(Fichier& f);
    static void retirer(Fichier& f);

private:
    friend void vider_fichiers();
    friend void envoyer_fichiers();

    // At exit: a loss is printed and fails the run.
    static void a_la_sortie(int statut, void*);

    static Fichier* premier;
};
