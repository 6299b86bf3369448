#pragma once

#include "blocking_queue.h"
#include "child_process.h"
#include "frame_sink.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace capture {

// The encoders a video is made with, chosen from what the installed ffmpeg offers.
struct EncoderChoice {
    std::vector<std::string> videoArguments;
    std::vector<std::string> audioArguments;
    // "H.264 (libx264) + AAC", for the messages.
    std::string description;
};

// Picks H.264 and AAC when offered, else MPEG-4 part 2 and MP3; `encoderList` is what
// `ffmpeg -encoders` prints. Empty when no usable pair is offered.
std::optional<EncoderChoice> ChooseEncoders(const std::string& encoderList);

struct VideoFormat {
    int width = 0;
    int height = 0;
    int fps = 0;
    std::uint32_t sampleRate = 0;
};

// ffmpeg's whole command line for a video of raw RGBX pictures on standard input and raw 16-bit
// stereo on descriptor 3.
std::vector<std::string> FfmpegArguments(const std::filesystem::path& output, const VideoFormat& format,
                                         const EncoderChoice& encoders);

// A video written by ffmpeg: pictures through one pipe, the music through another, each fed by a
// thread of its own so that neither waits for the other and the encoder runs beside the rendering.
class FfmpegSink final : public FrameSink {
public:
    FfmpegSink(std::filesystem::path ffmpeg, std::filesystem::path output, VideoFormat format);
    ~FfmpegSink() override;

    bool Begin(std::string* error) override;
    gpu::Image AcquirePicture() override;
    bool Write(std::int64_t index, gpu::Image picture, std::span<const std::int16_t> audio,
               std::string* error) override;
    bool Finish(std::string* error) override;
    double EncodingSeconds() const override { return m_encoderSeconds; }

    const std::string& EncoderDescription() const { return m_description; }

private:
    void FeedPictures();
    void FeedAudio();
    void CollectMessages();
    void Fail(const std::string& error);
    bool Failed(std::string* error);
    void Stop();

    std::filesystem::path m_ffmpeg;
    std::filesystem::path m_output;
    VideoFormat m_format;
    std::string m_description;
    ChildProcess m_process;
    int m_videoPipe = -1;
    int m_audioPipe = -1;
    int m_messagePipe = -1;
    BlockingQueue<gpu::Image> m_free;
    BlockingQueue<gpu::Image> m_pictures;
    BlockingQueue<std::vector<std::int16_t>> m_audio;
    std::thread m_pictureFeeder;
    std::thread m_audioFeeder;
    std::thread m_messageReader;
    std::string m_messages;
    std::atomic<bool> m_failed{false};
    std::mutex m_errorMutex;
    std::string m_error;
    double m_encoderSeconds = 0.0;
};

} // namespace capture
