/*
 * Turns captured frames into PNG files, either one snapshot or a numbered sequence with its sound,
 * and checks beforehand that the target can be written. In the sequence, picture buffers
 * circulate: AcquirePicture takes one from m_free, Write queues it in m_jobs, and a worker
 * compresses it and puts it back. The first failure is kept and reported by a later Write or by
 * Finish. Begin must come first, since it fills m_free and starts the workers.
 */
#include "png_sinks.h"

#include "capture_options.h"
#include "image_png.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace capture {
namespace {

// Counts the processor time of the calling thread, so time spent blocked is left out and two
// readings can be subtracted only on one thread. 2 s and 5 ns give 2'000'000'005.
std::int64_t ThreadProcessorNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

bool PrepareDirectory(const std::filesystem::path& directory, std::string* error) {
    std::error_code failure;
    std::filesystem::create_directories(directory, failure);
    if (failure) {
        *error = "cannot create " + directory.string() + ": " + failure.message();
        return false;
    }
    if (!std::filesystem::is_directory(directory, failure)) {
        *error = "cannot write into " + directory.string() + ": not a directory";
        return false;
    }
    // Creating an entry in a directory takes both write and search permission.
    if (access(directory.c_str(), W_OK | X_OK) != 0) {
        *error = "cannot write into " + directory.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool CheckWritableFile(const std::filesystem::path& file, std::string* error) {
    std::error_code failure;
    if (std::filesystem::is_directory(file, failure)) {
        *error = "cannot write " + file.string() + ": it is a directory";
        return false;
    }
    // A bare name such as frame.png has an empty parent, which stands for the working directory.
    const std::filesystem::path parent = file.parent_path().empty() ? "." : file.parent_path();
    if (!std::filesystem::is_directory(parent, failure)) {
        *error = "cannot write " + file.string() + ": no directory " + parent.string();
        return false;
    }
    // A file that does not exist yet passes; one that does must itself be writable.
    if (access(parent.c_str(), W_OK | X_OK) != 0 ||
        (std::filesystem::exists(file, failure) && access(file.c_str(), W_OK) != 0)) {
        *error = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool SnapshotSink::Begin(std::string* error) {
    return CheckWritableFile(m_file, error);
}

bool SnapshotSink::Write(std::int64_t, gpu::Image picture, std::span<const std::int16_t>,
                         std::string* error) {
    const std::int64_t start = ThreadProcessorNanoseconds();
    m_written = png_file::WriteImage(m_file, picture, png_file::Compression::Small, error);
    m_encodingSeconds += static_cast<double>(ThreadProcessorNanoseconds() - start) * 1e-9;
    return m_written;
}

// m_written is false both when Write never ran and when it failed; a reason already in the string
// is kept.
bool SnapshotSink::Finish(std::string* error) {
    if (!m_written && error->empty()) {
        *error = "no frame was captured";
    }
    return m_written;
}

SequenceSink::SequenceSink(std::filesystem::path directory, std::uint32_t sampleRate, unsigned workers)
    : m_directory(std::move(directory)), m_sampleRate(sampleRate), m_workerCount(workers) {}

// The workers use members that are destroyed before m_workers, such as m_failed and m_errorMutex,
// so they must be joined here, even when Finish was never called.
SequenceSink::~SequenceSink() {
    StopWorkers();
}

bool SequenceSink::Begin(std::string* error) {
    if (!PrepareDirectory(m_directory, error) ||
        !m_audio.Open(m_directory / kSequenceAudioName, m_sampleRate, 2, error)) {
        return false;
    }
    // One picture per worker being compressed, one being rendered and one waiting (without workers
    // the one picture is compressed where it was rendered).
    for (unsigned i = 0; i < (m_workerCount == 0 ? 1 : m_workerCount + 2); ++i) {
        // 3 workers make 5 pictures, which also bounds how many can wait in m_jobs.
        m_free.Push(gpu::Image{});
    }
    for (unsigned i = 0; i < m_workerCount; ++i) {
        m_workers.emplace_back([this] { Work(); });
    }
    return true;
}

// A picture taken here has to come back through Write, or the pool shrinks for good.
gpu::Image SequenceSink::AcquirePicture() {
    return std::move(*m_free.Pop());
}

void SequenceSink::Work() {
    while (std::optional<Job> job = m_jobs.Pop()) {
        if (!m_failed) {
            const std::int64_t start = ThreadProcessorNanoseconds();
            std::string error;
            if (!png_file::WriteImage(m_directory / FrameFileName(job->index), job->picture, png_file::Compression::Fast,
                          &error)) {
                Fail(error);
            }
            m_encodingNanoseconds += ThreadProcessorNanoseconds() - start;
        }
        // After a failure pictures still come back, so the capture never waits for a buffer in vain.
        m_free.Push(std::move(job->picture));
    }
}

// Only the first error is stored. The text is set before the flag, so whoever sees m_failed true
// and then takes the lock reads the finished message.
void SequenceSink::Fail(const std::string& error) {
    std::lock_guard lock(m_errorMutex);
    if (!m_failed) {
        m_error = error;
        m_failed = true;
    }
}

bool SequenceSink::Failed(std::string* error) {
    if (!m_failed) {
        return false;
    }
    std::lock_guard lock(m_errorMutex);
    *error = m_error;
    return true;
}

// With workers, true means only that the picture is queued and the sound appended; a compression
// error shows up in a later call. Sound is appended in call order, whatever order the workers
// finish in.
bool SequenceSink::Write(std::int64_t index, gpu::Image picture, std::span<const std::int16_t> audio,
                         std::string* error) {
    if (Failed(error)) {
        m_free.Push(std::move(picture));
        return false;
    }
    if (m_workerCount == 0) {
        const std::int64_t start = ThreadProcessorNanoseconds();
        if (!png_file::WriteImage(m_directory / FrameFileName(index), picture, png_file::Compression::Fast, error)) {
            Fail(*error);
        }
        m_encodingNanoseconds += ThreadProcessorNanoseconds() - start;
        // Returned before the failure check, so the only picture is back in m_free either way.
        m_free.Push(std::move(picture));
        if (m_failed) {
            return false;
        }
    } else {
        m_jobs.Push(Job{index, std::move(picture)});
    }
    if (!m_audio.Append(audio, error)) {
        Fail(*error);
        return false;
    }
    return true;
}

// Close has to precede the joins, because a worker leaves its loop only when Pop yields no job.
// Clearing the list lets the destructor call this again after Finish.
void SequenceSink::StopWorkers() {
    m_jobs.Close();
    for (std::thread& worker : m_workers) {
        worker.join();
    }
    m_workers.clear();
}

// The workers stop first, so that Failed also sees errors from the last pictures. The sound file
// is closed even after a failure, and a recorded error takes precedence over one from closing.
bool SequenceSink::Finish(std::string* error) {
    StopWorkers();
    std::string audioError;
    const bool audioClosed = m_audio.Close(&audioError);
    if (Failed(error)) {
        return false;
    }
    if (!audioClosed) {
        *error = audioError;
        return false;
    }
    return true;
}

// Summed over all threads, so it can exceed the elapsed time: four workers at 0.5 s each give 2.0.
double SequenceSink::EncodingSeconds() const {
    return static_cast<double>(m_encodingNanoseconds.load()) * 1e-9;
}

} // namespace capture
