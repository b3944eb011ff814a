#pragma once
// Growable array of bytes, indexed from 0: ROM data, loaded texts, encoded text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Buffer {
public:
    void push(std::uint8_t octet) { octets_.push_back(octet); }
    void push(const std::string& s) { octets_.insert(octets_.end(), s.begin(), s.end()); }
    void push(const Buffer& autre);
    void push(const std::uint8_t* p, std::size_t n) { octets_.insert(octets_.end(), p, p + n); }
    void clear() { octets_.clear(); }
    std::int32_t size() const { return static_cast<std::int32_t>(octets_.size()); }

    // The caller keeps 0 <= i < size: the script face checks the index.
    std::uint8_t& operator[](std::size_t i) { return octets_[i]; }
    std::uint8_t get(std::size_t i) const { return octets_[i]; }

    const std::uint8_t* data() const { return octets_.data(); }
    std::vector<std::uint8_t>& bytes() { return octets_; }
    const std::vector<std::uint8_t>& bytes() const { return octets_; }

private:
    std::vector<std::uint8_t> octets_;
};
