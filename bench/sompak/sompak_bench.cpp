// Prints, for 1 MiB of each kind of data and of a mix of them, how much
// faster the indexed match search compresses than the literal one (same
// bytes checked), and how fast the stream decodes.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "tests/sompak/literal.hpp"
#include "tests/sompak/samples.hpp"
#include "tools/sompak/codec.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Runs `work` until at least `floor` seconds have passed; time per run.
template <class Work>
double timed(Work work, double floor = 0.2)
{
    int runs = 0;
    const auto start = Clock::now();
    do {
        work();
        ++runs;
    } while (seconds(start) < floor);
    return seconds(start) / runs;
}

}  // namespace

int main()
{
    const std::size_t size = 1 << 20;
    const struct {
        const char* name;
        samples::Kind kind;
    } kinds[] = {{"mixed", samples::Kind::mixed}, {"text", samples::Kind::text},
                 {"random", samples::Kind::random}, {"runs", samples::Kind::runs},
                 {"tiles", samples::Kind::tiles},
                 {"zeros", samples::Kind::zeros}, {"longruns", samples::Kind::longRuns}};
    std::printf("sompak, %zu bytes of each kind\n", size);
    std::printf("%-8s %12s %12s %10s %12s\n", "data", "literal s", "fast s", "ratio", "stream");
    bool same = true;
    samples::Bytes mixedStream;
    for (const auto& k : kinds) {
        const samples::Bytes in = samples::make(k.kind, size, 12345);
        samples::Bytes slow, fast;
        const double slowTime = timed([&] { slow = literal::compress(in.data(), in.size()); }, 0.0);
        const double fastTime = timed([&] { sompak::compressData(in.data(), fast, in.size()); });
        if (slow != fast) {
            std::printf("%s: the streams differ\n", k.name);
            same = false;
        }
        std::printf("%-8s %12.4f %12.4f %9.1fx %12zu\n", k.name, slowTime, fastTime,
                    slowTime / fastTime, fast.size());
        if (k.kind == samples::Kind::mixed) mixedStream = fast;
    }

    // Decoding the mixed stream, against copying its decoded bytes.
    samples::Bytes out(size), copy(size);
    std::size_t used = 0;
    const double decodeTime = timed([&] {
        used = sompak::decompressData(mixedStream.data(), mixedStream.size(), out.data(), size);
    });
    const samples::Bytes original = samples::make(samples::Kind::mixed, size, 12345);
    if (used != mixedStream.size() || out != original) {
        std::printf("mixed: decoding does not give the input back\n");
        same = false;
    }
    const double copyTime = timed([&] { std::memcpy(copy.data(), out.data(), size); });
    const double mib = double(size) / (1 << 20);
    std::printf("decompression: %.0f MiB/s of output (%.1fx the time of copying it)\n",
                mib / decodeTime, decodeTime / copyTime);
    return same ? 0 : 1;
}
