#pragma once
// Whole-file reads and writes for the tests of the text tools.
#include <fstream>
#include <sstream>
#include <string>

inline std::string lire(const std::string& nom)
{
    std::ifstream f(nom, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void ecrire(const std::string& nom, const std::string& contenu)
{
    std::ofstream(nom, std::ios::binary) << contenu;
}

#include <csignal>

#include <sys/resource.h>

// While it lives, this process cannot write regular files beyond `octets`
// bytes: a write there fails as on a full disk (EFBIG instead of the signal).
class Limite_taille {
public:
    explicit Limite_taille(rlim_t octets)
    {
        ::getrlimit(RLIMIT_FSIZE, &avant_);
        ancien_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = avant_;
        r.rlim_cur = octets;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    ~Limite_taille()
    {
        ::setrlimit(RLIMIT_FSIZE, &avant_);
        std::signal(SIGXFSZ, ancien_);
    }
    Limite_taille(const Limite_taille&) = delete;
    Limite_taille& operator=(const Limite_taille&) = delete;

private:
    rlimit avant_;
    void (*ancien_)(int);
};

// The names in a folder that start with the given prefix.
#include <dirent.h>
#include <vector>

inline std::vector<std::string> noms_commencant(const std::string& dossier, const std::string& prefixe)
{
    std::vector<std::string> v;
    if (DIR* d = ::opendir(dossier.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name).rfind(prefixe, 0) == 0) v.push_back(e->d_name);
        ::closedir(d);
    }
    return v;
}
