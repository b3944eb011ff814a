#pragma once
// Threads that run ahead of the BPS encoder's walk and search the source's
// suffix array for the target positions the walk may ask about: what is
// found there does not depend on where the walk's cursors stand, so the
// searches (most of the walk's time where the files differ much) are shared
// out among the cores, a slice of the target at a time, a few slices ahead
// of the walk at most.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// What the suffix array holds for one target position: the longest common
// length, up to the comparisons' limit (0 when shorter than 2), at k in the
// array, and the run of suffixes around k, at most 16 on each side, that
// share as much, with the source position at k. Sources past 4 GiB are
// not indexed.
struct Trouve {
    std::uint32_t k = 0, l = 0, bas = 0, haut = 0, position = 0;
};

class Devant {
public:
    // Searches m positions (at most 8) into their Trouve.
    using Sonder = std::function<void(const std::size_t*, std::size_t, Trouve*)>;
    // Whether the walk may search at a position.
    using Utile = std::function<bool(std::size_t)>;

    // For n target positions, on up to `fils` threads (fewer when the
    // system gives fewer).
    Devant(std::size_t n, unsigned fils, Utile utile, Sonder sonder);
    ~Devant();
    Devant(const Devant&) = delete;
    Devant& operator=(const Devant&) = delete;

    // What was found at i, when a thread has it, or once the thread that
    // is at its slice is done; the walk asks for positions that never go
    // down.
    bool donner(std::size_t i, Trouve& r);

private:
    static constexpr unsigned bits_tranche = 13;
    static constexpr std::size_t tranche = std::size_t(1) << bits_tranche;

    struct Tranche {
        std::atomic<std::size_t> numero{SIZE_MAX};  // the slice it holds, once whole
        std::vector<Trouve> r;
        std::vector<std::uint8_t> fait;
        bool occupee = false;       // a thread fills it (under mutex_)
        std::size_t remplie = 0;    // with that slice
    };

    void travailler();

    std::size_t n_;
    Utile utile_;
    Sonder sonder_;
    std::vector<std::unique_ptr<Tranche>> tranches_;
    std::atomic<std::size_t> suivante_{0};  // the next slice to take
    std::atomic<std::size_t> courante_{0};  // the walk's slice
    std::atomic<bool> fin_{false};
    std::mutex mutex_;
    std::condition_variable signal_;
    std::vector<std::thread> fils_;
};
