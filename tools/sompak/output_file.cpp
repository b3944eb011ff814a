/*
 * Gathers a file's new contents and puts them in place at the end of a run. write feeds the
 * stream, or pending_ when file_.direct() holds, and commit writes out pending_ before it calls
 * file_.valider(). failed_ lasts from the first failed write or copy until the next open, and
 * makes commit abandon the file.
 */
#include "tools/sompak/output_file.hpp"

#include <new>

namespace sompak {

Fichier_entier::Ouverture OutputFile::open(const std::string& path)
{
    failed_ = false;
    pending_.clear();
    return file_.ouvrir(path);
}

bool OutputFile::seek(long offset)
{
    return file_.flux() && std::fseek(file_.flux(), offset, SEEK_SET) == 0;
}

bool OutputFile::write(const void* bytes, std::size_t count)
{
    if (!file_.flux() || failed_) return false;
    if (file_.direct()) {
        try {
            const auto* from = static_cast<const unsigned char*>(bytes);
            pending_.insert(pending_.end(), from, from + count);
        } catch (const std::bad_alloc&) {
            failed_ = true;
        }
    } else if (std::fwrite(bytes, 1, count, file_.flux()) != count) {
        failed_ = true;
    }
    return !failed_;
}

bool OutputFile::copyFrom(std::FILE* from, long n)
{
    // A direct file refuses copies, and the refusal sticks: a later commit fails too.
    if (failed_ || file_.direct() || !file_.recopier(from, n)) failed_ = true;
    return !failed_;
}

bool OutputFile::commit()
{
    if (!file_.flux()) return false;
    bool ok = !failed_;
    if (ok && !pending_.empty())
        ok = std::fwrite(pending_.data(), 1, pending_.size(), file_.flux()) == pending_.size();
    pending_.clear();
    // clear alone keeps the capacity; this asks for the memory back, whether the write worked or
    // not.
    pending_.shrink_to_fit();
    if (!ok) {
        file_.abandonner();
        return false;
    }
    return file_.valider();
}

void sayUnopened(Fichier_entier::Ouverture why, const char* what, const std::string& path)
{
    if (why == Fichier_entier::sans_temporaire)
        std::printf("unable to create a temporary file beside %s\n", path.c_str());
    else
        std::printf("unable to open %s file %s for writing\n", what, path.c_str());
}

}  // namespace sompak
