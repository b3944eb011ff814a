// sompak: decompresses a block of a ROM into a data file, or compresses a
// data file back into the ROM.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tools/sompak/codec.hpp"
#include "tools/sompak/taille_fichier.hpp"
#include "tools/sompak/fichier_ecrit.hpp"

using sompak::compressData;
using sompak::myFileSize;
using sompak::Fichier_ecrit;
using sompak::dire_non_ouvert;

namespace {

// Below this, threads cost more than they give.
constexpr std::size_t seuil_parallele = std::size_t(4) << 20;
// Decoding threads besides the one that walks the stream, the one that
// reads it and the one that writes the data, at most: past that, they only
// take the processor from those and from the system's writing.
constexpr unsigned fils_max = 3;

struct Reglages {
    bool compression = false;
    bool creer = false;
    long offset = 0;
    long taille = 0;
    bool a_rom = false, a_donnees = false;
    std::string rom, donnees;
};

void usage()
{
    std::puts("\nsompak - decompress or compress data from/to roms");
    std::puts("Usage: sompak [options] romfile decfile\n");
    std::puts("General Options:");
    std::puts("  -o\tOffset in rom file to start extracting or inserting, default = 0");
    std::puts("  -d\tDecompress data from rom");
    std::puts("  -c\tCompress data to rom\n");
    std::puts("Decompress Options:");
    std::puts("  -s\tSize of the uncompressed data (Mandatory)");
    std::puts("Compress Options:");
    std::puts("  -n\tCreate new file, default off");
}

struct Fermeture {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using Flux = std::unique_ptr<std::FILE, Fermeture>;

// Whether a stream just opened can be read (a directory opens, but reading
// it fails); the stream is left where it was.
bool lisible(std::FILE* f)
{
    const int first = std::fgetc(f);
    if (first == EOF) return !std::ferror(f);
    std::ungetc(first, f);
    return true;
}

// Twice a value, in decimal, without overflowing: the allocation messages
// show the size asked for even when no integer type holds it.
std::string deux_fois(long value)
{
    const unsigned long magnitude =
        value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    std::string digits = std::to_string(magnitude), twice;
    int carry = 0;
    for (auto d = digits.rbegin(); d != digits.rend(); ++d) {
        const int v = (*d - '0') * 2 + carry;
        twice.insert(twice.begin(), char('0' + v % 10));
        carry = v / 10;
    }
    if (carry) twice.insert(twice.begin(), '1');
    return (value < 0 ? "-" : "") + twice;
}

int decompresser(const Reglages& s)
{
    Flux rom(std::fopen(s.rom.c_str(), "rb"));
    // A directory opens but reads nothing.
    if (rom && !lisible(rom.get())) rom.reset();
    if (!rom) {
        std::printf("unable to open rom file %s for reading\n", s.rom.c_str());
        return 1;
    }
    if (meme_fichier(s.donnees.c_str(), fileno(rom.get()))) {
        std::printf("%s is both read and written\n", s.donnees.c_str());
        return 1;
    }
    // Replaced only once the whole data is decoded and written.
    Fichier_ecrit donnees;
    if (const auto raison = donnees.ouvrir(s.donnees); raison != Fichier_entier::ouverte) {
        dire_non_ouvert(raison, "data", s.donnees);
        return 1;
    }
    const long n = s.taille;
    // A size that no memory could hold is refused as such.
    if (n < 0 || static_cast<unsigned long>(n) > PTRDIFF_MAX / 2) {
        std::printf("unable to allocate %s byte for rom buffer\n", deux_fois(n).c_str());
        return 1;
    }
    if (std::fseek(rom.get(), s.offset, SEEK_SET) != 0) {
        std::printf("unable to seek to offset 0x%08lX of file %s\n",
                    static_cast<unsigned long>(s.offset), s.rom.c_str());
        return 1;
    }
    // The stream is read as far as the data needs, never to the end of a
    // large ROM; each block of data is written while the next ones are
    // decoded. Large data from a file is decoded on several threads, the
    // stream read ahead of them.
    const sompak::Lire_flux lire = [&](std::uint8_t* to, std::size_t most) {
        return std::fread(to, 1, most, rom.get());
    };
    const sompak::Ecrire_donnees ecrire = [&](const std::uint8_t* from, std::size_t count) {
        return donnees.ecrire(from, count);
    };
    struct stat st;
    const bool fichier = fstat(fileno(rom.get()), &st) == 0 && S_ISREG(st.st_mode);
    const unsigned processeurs = sompak::processeurs_disponibles();
    std::size_t lus;
    try {
        if (fichier && std::size_t(n) >= seuil_parallele && processeurs > 2)
            lus = sompak::decompresser_en_parallele(std::size_t(n), lire, ecrire,
                                                    std::min(processeurs - 2, fils_max));
        else
            lus = sompak::decompresser_flux(std::size_t(n), lire, ecrire, true);
    } catch (const std::bad_alloc&) {
        std::printf("unable to allocate %s byte for data buffer\n", deux_fois(n).c_str());
        return 1;
    }
    if (lus == sompak::flux_epuise) {
        if (std::ferror(rom.get()))
            std::printf("unable to read rom file %s\n", s.rom.c_str());
        else
            std::printf("%s rom file is too small\n", s.rom.c_str());
        return 1;
    }
    if (lus == sompak::donnees_non_ecrites || !donnees.valider()) {
        std::printf("unable to write data file %s\n", s.donnees.c_str());
        return 1;
    }
    std::printf("Decompressed %ld bytes (compressed size = %ld) from offset 0x%08lX of file %s "
                "to file %s\n",
                n, static_cast<long>(lus), static_cast<unsigned long>(s.offset), s.rom.c_str(),
                s.donnees.c_str());
    return 0;
}

// The ROM of a compression, new (-n) or not, replaced only at the end of a
// run that worked: an existing one is copied around the new block.
class Rom_ecrite {
public:
    Fichier_entier::Ouverture ouvrir(const Reglages& s)
    {
        creer_ = s.creer;
        if (!creer_) {
            ancienne_.reset(std::fopen(s.rom.c_str(), "rb"));
            if (ancienne_ && !lisible(ancienne_.get())) ancienne_.reset();
            if (!ancienne_) return Fichier_entier::impossible;
        }
        return fichier_.ouvrir(s.rom);
    }
    bool placer(long offset)
    {
        offset_ = offset;
        return fichier_.placer(offset) && (!ancienne_ || std::fseek(ancienne_.get(), offset, SEEK_SET) == 0);
    }
    // The size of an existing regular ROM; -1 for a new one, a device...
    long taille() const
    {
        struct stat st;
        if (creer_ || fstat(fileno(ancienne_.get()), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
        return static_cast<long>(st.st_size);
    }
    bool ecrire(const std::uint8_t* bytes, std::size_t count)
    {
        if (creer_ || fichier_.direct()) return fichier_.ecrire(bytes, count) && fichier_.valider();
        return fichier_.placer(0) && recopier(offset_, 0) && fichier_.ecrire(bytes, count) &&
               recopier(-1, offset_ + static_cast<long>(count)) && fichier_.valider();
    }

private:
    // The old ROM's bytes from `from` on, n of them (all for n < 0).
    bool recopier(long n, long from)
    {
        return std::fseek(ancienne_.get(), from, SEEK_SET) == 0 && fichier_.recopier(ancienne_.get(), n);
    }

    bool creer_ = false;
    long offset_ = 0;
    Fichier_ecrit fichier_;
    Flux ancienne_;
};

int compresser(const Reglages& s)
{
    Rom_ecrite rom;
    if (const auto raison = rom.ouvrir(s); raison != Fichier_entier::ouverte) {
        dire_non_ouvert(raison, "rom", s.rom);
        return 1;
    }
    Flux fichier_donnees(std::fopen(s.donnees.c_str(), "rb"));
    // A directory opens but reads nothing; a pipe cannot be measured.
    if (fichier_donnees && !lisible(fichier_donnees.get())) fichier_donnees.reset();
    const long n = fichier_donnees ? myFileSize(fichier_donnees.get()) : -1;
    if (n < 0) {
        std::printf("unable to open data file %s for reading\n", s.donnees.c_str());
        return 1;
    }
    std::vector<std::uint8_t> compresse, entree;
    try {
        // The stream is at most n + n/8 + 3 bytes; 2·n covers it from n = 2.
        compresse.reserve(std::max<std::size_t>(2 * std::size_t(n), 3));
    } catch (const std::exception&) {
        std::printf("unable to allocate %s byte for rom buffer\n", deux_fois(n).c_str());
        return 1;
    }
    try {
        entree.resize(std::size_t(n));
    } catch (const std::exception&) {
        std::printf("unable to allocate %ld byte for data buffer\n", n);
        return 1;
    }
    if (std::fread(entree.data(), 1, entree.size(), fichier_donnees.get()) < entree.size()) {
        std::printf("%s data file is too small\n", s.donnees.c_str());
        return 1;
    }
    fichier_donnees.reset();
    const std::size_t taille = compressData(entree.data(), compresse, entree.size());
    if (!rom.placer(s.offset)) {
        std::printf("unable to seek to offset 0x%08lX of file %s\n",
                    static_cast<unsigned long>(s.offset), s.rom.c_str());
        return 1;
    }
    // Growth at the very end is fine; a gap of zeros before the block is not.
    const long taille_rom = rom.taille();
    if (taille_rom >= 0 && s.offset > taille_rom) {
        std::printf("offset 0x%08lX is past the end of rom file %s\n",
                    static_cast<unsigned long>(s.offset), s.rom.c_str());
        return 1;
    }
    if (!rom.ecrire(compresse.data(), taille)) {
        std::printf("unable to write rom file %s\n", s.rom.c_str());
        return 1;
    }
    std::printf("Compressed %ld bytes (uncompressed size = %ld) from file %s to offset 0x%08lX "
                "of file %s\n",
                static_cast<long>(taille), n, s.donnees.c_str(), static_cast<unsigned long>(s.offset),
                s.rom.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Reglages s;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            usage();
            return 0;
        }
        if (arg == "-o" || arg == "-s") {
            if (i + 1 == argc) {
                std::printf("missing value for option: %s\n", arg.c_str());
                usage();
                return 1;
            }
            // Decimal, 0x hexadecimal or 0 octal; text that is no number gives 0.
            const long value = std::strtol(argv[++i], nullptr, 0);
            (arg == "-o" ? s.offset : s.taille) = value;
        } else if (arg == "-d") {
            s.compression = false;
        } else if (arg == "-c") {
            s.compression = true;
        } else if (arg == "-n") {
            s.creer = true;
        } else if (arg[0] != '-' && !s.a_rom) {
            s.rom = arg;
            s.a_rom = true;
        } else if (arg[0] != '-' && !s.a_donnees) {
            s.donnees = arg;
            s.a_donnees = true;
        } else {
            std::printf("invalid option: %s\n", arg.c_str());
            usage();
            return 1;
        }
    }
    if (!s.a_rom) std::puts("missing rom filename");
    if (!s.a_donnees) std::puts("missing decompressed data filename");
    if (!s.compression && s.taille == 0) {
        std::puts("missing decompressed data length");
        usage();
        return 1;
    }
    if (!s.a_rom || !s.a_donnees) {
        usage();
        return 1;
    }
    return s.compression ? compresser(s) : decompresser(s);
}
