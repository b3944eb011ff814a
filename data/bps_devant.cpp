#include "data/bps_devant.hpp"

#include <algorithm>
#include <system_error>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

Devant::Devant(std::size_t n, unsigned fils, Utile utile, Sonder sonder)
    : n_(n), utile_(std::move(utile)), sonder_(std::move(sonder))
{
    // Twice as many slices as threads, and two more: each thread has one
    // to fill while the walk reads those before.
    tranches_.resize(2 * std::size_t(fils) + 2);
    for (auto& t : tranches_) {
        t = std::make_unique<Tranche>();
        t->r.resize(tranche);
        t->fait.resize(tranche);
    }
    try {
        for (unsigned k = 0; k < fils; ++k) fils_.emplace_back(&Devant::travailler, this);
    } catch (const std::system_error&) {
        // Those started do the work.
    }
}

Devant::~Devant()
{
    {
        std::lock_guard<std::mutex> verrou(mutex_);
        fin_ = true;
    }
    signal_.notify_all();
    for (std::thread& f : fils_) f.join();
}

bool Devant::donner(std::size_t i, Trouve& r)
{
    const std::size_t c = i >> bits_tranche;
    if (c > courante_.load(std::memory_order_relaxed)) {
        {
            std::lock_guard<std::mutex> verrou(mutex_);
            courante_ = c;
        }
        signal_.notify_all();
    }
    const Tranche& t = *tranches_[c % tranches_.size()];
    if (t.numero.load(std::memory_order_acquire) != c) {
        // Searching here too would only do that thread's work again.
        std::unique_lock<std::mutex> verrou(mutex_);
        signal_.wait(verrou, [&] { return !(t.occupee && t.remplie == c) || t.numero == c; });
        if (t.numero.load(std::memory_order_acquire) != c) return false;
    }
    const std::size_t j = i & (tranche - 1);
    if (!t.fait[j]) return false;
    r = t.r[j];
    return true;
}

void Devant::travailler()
{
#if defined(__linux__)
    // The walk waits for nothing of these threads: where the cores are all
    // busy, it goes first.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 5);
#endif
    const std::size_t fenetre = tranches_.size();
    for (;;) {
        const std::size_t c = suivante_++;
        if (c * tranche >= n_) return;
        // The slice's place is free once the walk has left the slice
        // before it there, and the thread that filled that one is done.
        Tranche& t = *tranches_[c % fenetre];
        {
            std::unique_lock<std::mutex> verrou(mutex_);
            signal_.wait(verrou, [&] { return fin_ || (c < courante_ + fenetre && !t.occupee); });
            if (fin_) return;
            if (c < courante_) continue;  // the walk is past it
            t.occupee = true;
            t.remplie = c;
        }
        auto liberer = [&] {
            {
                std::lock_guard<std::mutex> verrou(mutex_);
                t.occupee = false;
            }
            signal_.notify_all();
        };
        const std::size_t debut = c * tranche, fin = std::min(n_, debut + tranche);
        std::size_t lot[8], m = 0;
        Trouve trouves[8];
        auto vider = [&] {
            sonder_(lot, m, trouves);
            for (std::size_t j = 0; j < m; ++j) {
                t.r[lot[j] - debut] = trouves[j];
                t.fait[lot[j] - debut] = 1;
            }
            m = 0;
        };
        bool depasse = false;
        for (std::size_t p = debut; p < fin && !depasse; ++p) {
            t.fait[p - debut] = 0;
            if (!utile_(p)) continue;
            lot[m++] = p;
            if (m == 8) {
                vider();
                // A slice the walk has left is of no more use.
                depasse = c < courante_.load(std::memory_order_relaxed);
            }
        }
        if (!depasse) {
            vider();
            t.numero.store(c, std::memory_order_release);
        }
        liberer();
    }
}
