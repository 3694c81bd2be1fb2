// The conversions and the whole-file operations against the plainest code
// that moves the same bytes.
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "AppState.h"
#include "Conversions.h"

using namespace pelvane;

namespace {

// Small is 64 << 10 = 65536 bytes and Large is 64 << 20 = 67108864 bytes; the benchmarks given
// both as Arg run once at each size.
constexpr std::int64_t Small = 64 << 10;
constexpr std::int64_t Large = 64 << 20;

// Byte i is i * 31 cut to eight bits, so byte 1 is 31 and byte 9 is 279 - 256 = 23; 31 is odd, so
// any 256 bytes in a row hold every value once.
Bytes Pattern(std::size_t length)
{
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(i * 31);
    return bytes;
}

// The process id in the name keeps runs going at the same time off each other's file.
std::string BenchFile()
{
    return "/tmp/pelvane-bench-" + std::to_string(::getpid());
}

void BM_ConvertRoundTrip(benchmark::State& state)
{
    // Puts a header template of HeaderSize bytes, each 0x42, in the shared App state ahead of the
    // timed conversions.
    App.HeaderTemplate = Bytes(HeaderSize, 0x42);
    const Bytes texture = Pattern(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Bytes bitmap = TextureToBitmap(texture);
        Bytes back = BitmapToTexture(bitmap);
        benchmark::DoNotOptimize(back.data());
    }
    // The bytes are counted twice, once each way, so at Small each iteration counts 65536 * 2 =
    // 131072 bytes.
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_ConvertRoundTrip)->Arg(Small)->Arg(Large)->Unit(benchmark::kMicrosecond);

// The limit: two plain copies of the same bytes.
void BM_PlainCopyTwice(benchmark::State& state)
{
    // The same pattern and sizes as the round trip, so the two byte rates compare directly.
    const Bytes texture = Pattern(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Bytes bitmap(texture);
        Bytes back(bitmap);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_PlainCopyTwice)->Arg(Small)->Arg(Large)->Unit(benchmark::kMicrosecond);

void BM_ReadWholeFile(benchmark::State& state)
{
    const std::string path = BenchFile();
    // Written once, outside the timed loop, so only the reading is timed.
    ReplaceFile(path, Pattern(Large));
    for (auto _ : state) {
        Bytes bytes = ReadWholeFile(path);
        benchmark::DoNotOptimize(bytes.data());
    }
    ::unlink(path.c_str());
    state.SetBytesProcessed(state.iterations() * Large);
}
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state)
{
    const std::string path = BenchFile();
    ReplaceFile(path, Pattern(Large));
    for (auto _ : state) {
        // The open and the allocation sit inside the loop, so they count in each iteration's time.
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[Large]);
        std::int64_t got = 0;
        while (got < Large) {
            const ssize_t n = ::read(fd, buffer.get() + got, static_cast<std::size_t>(Large - got));
            // Stops on end of file (0) or on an error (-1), leaving the rest unread.
            if (n <= 0)
                break;
            got += n;
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.get());
    }
    ::unlink(path.c_str());
    state.SetBytesProcessed(state.iterations() * Large);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_ReplaceFile(benchmark::State& state)
{
    const std::string path = BenchFile();
    const Bytes bytes = Pattern(Large);
    // Every iteration replaces the same path, so after the first there is always a file there to
    // be replaced.
    for (auto _ : state)
        ReplaceFile(path, bytes);
    ::unlink(path.c_str());
    state.SetBytesProcessed(state.iterations() * Large);
}
// Real time, because time spent waiting on the disk does not show as CPU time.
BENCHMARK(BM_ReplaceFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Plain writing, with and without the flush to disk that ReplaceFile makes
// before it renames (Arg 1).
void BM_PlainWrite(benchmark::State& state)
{
    const std::string path = BenchFile();
    const Bytes bytes = Pattern(Large);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        std::size_t put = 0;
        while (put < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
            if (n <= 0)
                break;
            put += static_cast<std::size_t>(n);
        }
        // Nonzero only in the Arg(1) run, which flushes to disk before closing.
        if (state.range(0))
            ::fsync(fd);
        ::close(fd);
    }
    ::unlink(path.c_str());
    state.SetBytesProcessed(state.iterations() * Large);
}
BENCHMARK(BM_PlainWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
