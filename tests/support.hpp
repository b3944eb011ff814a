#pragma once
// What the unit tests share: a temporary folder for each test, whole-file
// reads and writes, the text of an exception, and what a call prints on the
// console.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

// Plain bytes, as a file or a patch holds them (another type than the tables'
// Octets, the bytes of a table's code).
using Octets_bruts = std::vector<std::uint8_t>;

// ---- The folder of the running test ----

namespace support {

// Where the folder of the running test is, and which test made it.
struct Dossier_courant {
    const testing::TestInfo* test = nullptr;
    std::string chemin;
};

inline Dossier_courant& dossier_courant()
{
    static Dossier_courant d;
    return d;
}

// Removes the folder with all it holds once the test is over (its fixture
// is gone by then, so no file of it is still open), whether it passed or not.
class Nettoyage : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override
    {
        Dossier_courant& d = dossier_courant();
        if (!d.chemin.empty()) {
            std::error_code e;
            std::filesystem::remove_all(d.chemin, e);
        }
        d = Dossier_courant();
    }
};

}  // namespace support

// The temporary folder of the running test, ending in '/': named after this
// process and the test (two runs at once on one machine, or two builds, never
// meet), made when first asked for and removed when the test ends.
inline const std::string& dossier_test()
{
    support::Dossier_courant& d = support::dossier_courant();
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (d.chemin.empty() || d.test != test) {
        static const bool inscrit = (testing::UnitTest::GetInstance()->listeners().Append(new support::Nettoyage), true);
        (void)inscrit;
        std::string nom = test ? std::string(test->test_suite_name()) + "." + test->name() : "hors_test";
        for (char& c : nom)
            if (c == '/') c = '_';  // parameterised tests
        d.test = test;
        d.chemin = testing::TempDir() + "tavrel_" + std::to_string(::getpid()) + "_" + nom + "/";
        std::error_code e;
        std::filesystem::remove_all(d.chemin, e);  // left by an earlier process of the same number
        std::filesystem::create_directories(d.chemin, e);
        if (e) ADD_FAILURE() << "cannot create " << d.chemin << ": " << e.message();
    }
    return d.chemin;
}

// A name in the folder of the running test.
inline std::string chemin_test(const std::string& nom) { return dossier_test() + nom; }

// The names a folder holds that begin with the prefix ("." and ".." left out),
// in no particular order.
inline std::vector<std::string> noms_dans(const std::string& dossier, const std::string& prefixe = "")
{
    std::vector<std::string> noms;
    std::error_code e;
    for (const auto& entree : std::filesystem::directory_iterator(dossier, e)) {
        std::string nom = entree.path().filename().string();
        if (nom.compare(0, prefixe.size(), prefixe) == 0) noms.push_back(std::move(nom));
    }
    return noms;
}

// ---- Whole files ----

// The whole file, or nothing when it cannot be read.
inline std::string lire(const std::string& chemin)
{
    std::ifstream in(chemin, std::ios::binary);
    std::string r;
    char bloc[1 << 16];
    while (in.read(bloc, sizeof bloc) || in.gcount() > 0) r.append(bloc, static_cast<std::size_t>(in.gcount()));
    return r;
}

inline Octets_bruts lire_octets(const std::string& chemin)
{
    const std::string r = lire(chemin);
    return Octets_bruts(r.begin(), r.end());
}

// Replaces the file's contents, creating it when needed.
inline void ecrire(const std::string& chemin, std::string_view contenu)
{
    std::ofstream out(chemin, std::ios::binary | std::ios::trunc);
    out.write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
    if (!out.flush()) ADD_FAILURE() << "cannot write " << chemin;
}

inline void ecrire(const std::string& chemin, const Octets_bruts& contenu)
{
    ecrire(chemin, std::string_view(reinterpret_cast<const char*>(contenu.data()), contenu.size()));
}

inline bool existe(const std::string& chemin) { return std::ifstream(chemin).good(); }

// The bytes of a buffer, a sink in memory or a byte vector, as a string.
template <class Octets>
std::string texte_de(const Octets& o)
{
    return std::string(reinterpret_cast<const char*>(o.data()), static_cast<std::size_t>(o.size()));
}

// While it lives, the process may open no new file: what a full inode
// table or a folder closed to writing does to a temporary file, simulated
// for root too (the limit binds every user).
class Sans_descripteur {
public:
    Sans_descripteur()
    {
        ::getrlimit(RLIMIT_NOFILE, &avant_);
        const int libre = ::dup(0);
        if (libre >= 0) ::close(libre);
        rlimit r = avant_;
        r.rlim_cur = static_cast<rlim_t>(libre < 0 ? 0 : libre);
        ::setrlimit(RLIMIT_NOFILE, &r);
    }
    ~Sans_descripteur() { ::setrlimit(RLIMIT_NOFILE, &avant_); }
    Sans_descripteur(const Sans_descripteur&) = delete;
    Sans_descripteur& operator=(const Sans_descripteur&) = delete;

private:
    rlimit avant_{};
};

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
    rlimit avant_{};
    void (*ancien_)(int) = nullptr;
};

// ---- Exceptions ----

// What texte_exception gives when the call returns normally.
inline const std::string pas_d_exception = "(pas d'exception)";

// The text of the exception of type Erreur (the program's error family or a
// standard exception) that f throws; any other exception goes on to the test.
template <class Erreur, class F>
std::string texte_exception(F&& f)
{
    try {
        f();
    } catch (const Erreur& e) {
        if constexpr (std::is_base_of_v<std::exception, Erreur>)
            return e.what();
        else
            return e.message();
    }
    return pas_d_exception;
}

// ---- The console ----

// Takes what is written on standard output from its construction to fin().
// The capture also ends when the object goes without fin() (the code under
// test threw, an ASSERT left the test): a capture left running would abort
// the whole test program at the next one.
class Capture_console {
public:
    Capture_console() { testing::internal::CaptureStdout(); }
    ~Capture_console()
    {
        if (en_cours_) testing::internal::GetCapturedStdout();
    }
    Capture_console(const Capture_console&) = delete;
    Capture_console& operator=(const Capture_console&) = delete;

    std::string fin()
    {
        if (!en_cours_) return {};
        en_cours_ = false;
        return testing::internal::GetCapturedStdout();
    }

private:
    bool en_cours_ = true;
};

// What f prints on standard output.
template <class F>
std::string console_de(F&& f)
{
    Capture_console capture;
    f();
    return capture.fin();
}
