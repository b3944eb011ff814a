#include "data/buffer.hpp"

#include <algorithm>

void Buffer::push(const Buffer& autre)
{
    // The count is taken first: pushing a buffer onto itself doubles it.
    const std::size_t n = autre.octets_.size();
    if (&autre == this) {
        octets_.resize(2 * n);
        std::copy_n(octets_.begin(), n, octets_.begin() + n);
    } else {
        octets_.insert(octets_.end(), autre.octets_.begin(), autre.octets_.end());
    }
}
