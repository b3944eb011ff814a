#pragma once
// Blocks of data handed, in order, to a writing function that runs on a
// thread of its own, so that the next block is made while one is written.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace sompak {

class Ecriture_en_fond {
public:
    using Ecrire = std::function<bool(const std::uint8_t* from, std::size_t count)>;

    // `en_fond` false, or no thread to be had: each block is written at
    // once, by the caller's thread.
    Ecriture_en_fond(const Ecrire& write, bool en_fond);
    Ecriture_en_fond(const Ecriture_en_fond&) = delete;
    Ecriture_en_fond& operator=(const Ecriture_en_fond&) = delete;
    ~Ecriture_en_fond();

    // Hands a block over once the one before is written; its bytes must
    // stay as they are until the next call, or `finir`. False when a write
    // has failed (this block is then not written).
    bool remettre(const std::uint8_t* from, std::size_t count);
    // Waits for the block handed over; false when a write has failed. An
    // exception of the writing function comes out here (or of `remettre`).
    bool finir();

private:
    void ecrivain();
    // Waits until no block is being written; the lock is held.
    void attendre(std::unique_lock<std::mutex>& verrou);

    const Ecrire write_;  // its own copy: the caller's may be a temporary
    std::thread fil_;
    std::mutex verrou_;
    std::condition_variable signal_;
    const std::uint8_t* bloc_ = nullptr;
    std::size_t taille_ = 0;
    bool plein_ = false, fini_ = false, echec_ = false;
    std::exception_ptr erreur_;
};

}  // namespace sompak
