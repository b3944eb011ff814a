#pragma once
// What a tool reports on the sink it is given: f receives the sink.
#include <string>

#include "data/output.hpp"

template <class F>
std::string messages_de(F&& f)
{
    Output_buffer o;
    f(static_cast<Output&>(o));
    return std::string(o.bytes().begin(), o.bytes().end());
}
