// Reads every file of the embedded archive through ReadArchiveFile and, for comparison, inflates the
// same deflated entries with zlib directly: into one reused buffer (the inflate alone), and into a
// fresh string per file as the reader must return (the inflate plus the memory it fills, whose
// first touch costs a page fault per page). Also counts the heap allocations of ReadArchiveFile.
// It restarts itself for malloc's huge pages as the demo does, so that its reads fill memory as the
// demo's do; GLIBC_TUNABLES=glibc.malloc.hugetlb=0 measures with 4 KB pages.
#include "support/allocation_counter.h"
#include "raw_inflate.h"
#include "archive/archive.h"
#include "platform/resources.h"
#include "platform/sdl/large_pages.h"

#include <benchmark/benchmark.h>
#include <physfs.h>
#include <zip.h>

#include <string>
#include <vector>

namespace {

struct Entry {
    std::string name;
    std::string compressed; // raw deflate data
    std::size_t size = 0;
};

std::span<const std::byte> Archive() {
    const auto resource = platform::FindResource(platform::kArchiveResourceId);
    return resource ? *resource : std::span<const std::byte>();
}

std::vector<Entry> DeflatedEntries() {
    std::vector<Entry> entries;
    const auto bytes = Archive();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (archive == nullptr) {
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || stat.name[0] == '\0' ||
            std::string(stat.name).back() == '/' || stat.comp_method != ZIP_CM_DEFLATE) {
            continue;
        }
        Entry entry{stat.name, std::string(stat.comp_size, '\0'), stat.size};
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), ZIP_FL_COMPRESSED);
        zip_fread(file, entry.compressed.data(), stat.comp_size);
        zip_fclose(file);
        entries.push_back(std::move(entry));
    }
    zip_close(archive);
    return entries;
}

void BM_ReadArchiveFile(benchmark::State& state) {
    const std::vector<Entry> entries = DeflatedEntries();
    Mount();
    std::int64_t bytes = 0;
    long allocations = 0;
    long reads = 0;
    for (auto _ : state) {
        for (const Entry& entry : entries) {
            const long before = AllocationCount();
            std::string contents = ReadArchiveFile(entry.name);
            allocations += AllocationCount() - before;
            ++reads;
            bytes += static_cast<std::int64_t>(contents.size());
            benchmark::DoNotOptimize(contents.data());
        }
    }
    UnmountArchive();
    state.SetBytesProcessed(bytes);
    state.counters["files"] = static_cast<double>(entries.size());
    state.counters["allocs_per_read"] = reads ? static_cast<double>(allocations) / static_cast<double>(reads) : 0.0;
}
BENCHMARK(BM_ReadArchiveFile)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
    const std::vector<Entry> entries = DeflatedEntries();
    std::vector<unsigned char> output;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        for (const Entry& entry : entries) {
            output.resize(entry.size);
            InflateRaw(entry.compressed, output.data(), output.size());
            bytes += static_cast<std::int64_t>(entry.size);
            benchmark::DoNotOptimize(output.data());
        }
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

void BM_ZlibInflateIntoFreshStrings(benchmark::State& state) {
    const std::vector<Entry> entries = DeflatedEntries();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        for (const Entry& entry : entries) {
            std::string output(entry.size, '\0');
            InflateRaw(entry.compressed, output.data(), output.size());
            bytes += static_cast<std::int64_t>(entry.size);
            benchmark::DoNotOptimize(output.data());
        }
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ZlibInflateIntoFreshStrings)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    platform::RestartWithLargePages(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
