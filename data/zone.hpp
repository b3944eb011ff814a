#pragma once
// A large array of its own in memory, zero at the start, taken in huge pages
// where the system gives them: a suffix sort and searches that read it at
// random places would otherwise miss the address cache on nearly every read.
#include <cstddef>
#include <new>
#include <utility>

#include <sys/mman.h>

template <class T>
class Zone {
public:
    Zone() = default;
    // Throws std::bad_alloc when the memory cannot be had.
    explicit Zone(std::size_t n) : n_(n)
    {
        if (n == 0) return;
        void* p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        ::madvise(p, n * sizeof(T), MADV_HUGEPAGE);
        p_ = static_cast<T*>(p);
    }
    ~Zone()
    {
        if (p_) ::munmap(p_, n_ * sizeof(T));
    }
    Zone(Zone&& z) noexcept : p_(std::exchange(z.p_, nullptr)), n_(std::exchange(z.n_, 0)) {}
    Zone& operator=(Zone&& z) noexcept
    {
        std::swap(p_, z.p_);
        std::swap(n_, z.n_);
        return *this;
    }

    T* data() { return p_; }
    const T* data() const { return p_; }
    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    T& operator[](std::size_t i) { return p_[i]; }
    const T& operator[](std::size_t i) const { return p_[i]; }

private:
    T* p_ = nullptr;
    std::size_t n_ = 0;
};
