#pragma once

#include "blocking_queue.h"
#include "frame_sink.h"
#include "wav_file.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace capture {

// One frame as one PNG file.
class SnapshotSink final : public FrameSink {
public:
    explicit SnapshotSink(std::filesystem::path file) : m_file(std::move(file)) {}

    bool Begin(std::string* error) override;
    gpu::Image AcquirePicture() override { return {}; }
    bool Write(std::int64_t index, gpu::Image picture, std::span<const std::int16_t> audio,
               std::string* error) override;
    bool Finish(std::string* error) override;
    double EncodingSeconds() const override { return m_encodingSeconds; }

private:
    std::filesystem::path m_file;
    bool m_written = false;
    double m_encodingSeconds = 0.0;
};

// Numbered PNG files in a directory, compressed on worker threads while the next frames render,
// and the frames' music in a WAVE file beside them. With no workers each picture is compressed on
// the capturing thread before the next frame (the benchmark compares the two).
class SequenceSink final : public FrameSink {
public:
    SequenceSink(std::filesystem::path directory, std::uint32_t sampleRate, unsigned workers);
    ~SequenceSink() override;

    bool Begin(std::string* error) override;
    gpu::Image AcquirePicture() override;
    bool Write(std::int64_t index, gpu::Image picture, std::span<const std::int16_t> audio,
               std::string* error) override;
    bool Finish(std::string* error) override;
    double EncodingSeconds() const override;

private:
    struct Job {
        std::int64_t index;
        gpu::Image picture;
    };
    void Work();
    void Fail(const std::string& error);
    bool Failed(std::string* error);
    void StopWorkers();

    std::filesystem::path m_directory;
    std::uint32_t m_sampleRate;
    unsigned m_workerCount;
    WavWriter m_audio;
    BlockingQueue<gpu::Image> m_free;
    BlockingQueue<Job> m_jobs;
    std::vector<std::thread> m_workers;
    std::atomic<bool> m_failed{false};
    std::mutex m_errorMutex;
    std::string m_error;
    std::atomic<std::int64_t> m_encodingNanoseconds{0};
};

// Whether `directory` can be made (or exists) and be written into; false with the reason.
bool PrepareDirectory(const std::filesystem::path& directory, std::string* error);
// Whether a file can be created at `file` (its directory exists and may be written); false with the reason.
bool CheckWritableFile(const std::filesystem::path& file, std::string* error);

} // namespace capture
