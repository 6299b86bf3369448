#include "ffmpeg_sink.h"

#include "png_sinks.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>
#include <unistd.h>

namespace capture {
namespace {

// Pictures queued for ffmpeg beyond the one being rendered: enough to ride over its pauses.
constexpr unsigned kPicturesInFlight = 4;

std::vector<std::string> EncoderNames(const std::string& encoderList) {
    // Lines like " V....D libx264   libx264 H.264 / AVC ...": capabilities, then the name.
    std::vector<std::string> names;
    std::istringstream lines(encoderList);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string flags;
        std::string name;
        if (fields >> flags >> name && flags.size() == 6 && (flags[0] == 'V' || flags[0] == 'A')) {
            names.push_back(name);
        }
    }
    return names;
}

std::string LastLine(const std::string& text) {
    std::string last;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find_first_not_of(" \t\r") != std::string::npos) {
            last = line;
        }
    }
    return last;
}

bool IsQuickTimeFamily(const std::filesystem::path& output) {
    std::string extension = output.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mp4" || extension == ".m4v" || extension == ".mov";
}

} // namespace

std::optional<EncoderChoice> ChooseEncoders(const std::string& encoderList) {
    const std::vector<std::string> names = EncoderNames(encoderList);
    const auto offered = [&](const char* name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    EncoderChoice choice;
    std::string video;
    if (offered("libx264")) {
        // On the demo's pictures "faster" at quality 17 matches x264's default ("medium" at 18) in
        // structural similarity and size for two thirds of the processor time (see bench/capture);
        // yuv420p is what every player decodes.
        choice.videoArguments = {"-c:v", "libx264", "-preset", "faster", "-crf", "17", "-pix_fmt", "yuv420p"};
        video = "H.264 (libx264)";
    } else if (offered("mpeg4")) {
        choice.videoArguments = {"-c:v", "mpeg4", "-q:v", "2", "-pix_fmt", "yuv420p"};
        video = "MPEG-4 part 2";
    } else {
        return std::nullopt;
    }
    std::string audio;
    if (offered("aac")) {
        choice.audioArguments = {"-c:a", "aac", "-b:a", "192k"};
        audio = "AAC";
    } else if (offered("libmp3lame")) {
        choice.audioArguments = {"-c:a", "libmp3lame", "-b:a", "192k"};
        audio = "MP3";
    } else {
        return std::nullopt;
    }
    choice.description = video + " + " + audio;
    return choice;
}

std::vector<std::string> FfmpegArguments(const std::filesystem::path& output, const VideoFormat& format,
                                         const EncoderChoice& encoders) {
    const std::string size = std::to_string(format.width) + "x" + std::to_string(format.height);
    // Both inputs are described in full, so ffmpeg must not wait to analyse them: it opens them one
    // after the other, and by default reads seconds of sound before it takes a single picture, while
    // the sound of those seconds only comes with their pictures. Once open, each input is read by a
    // thread of ffmpeg's own; the queues let either run ahead a little.
    std::vector<std::string> arguments = {"-hide_banner", "-nostdin", "-loglevel", "error", "-nostats"};
    const auto add = [&arguments](std::initializer_list<std::string> more) {
        arguments.insert(arguments.end(), more);
    };
    const std::string rate = std::to_string(format.sampleRate);
    add({"-f", "rawvideo", "-pix_fmt", "rgb0", "-video_size", size, "-framerate",
         std::to_string(format.fps)});
    add({"-probesize", "32", "-analyzeduration", "1", "-thread_queue_size", "64", "-i", "pipe:0"});
    add({"-f", "s16le", "-ar", rate, "-ac", "2"});
    add({"-probesize", "32", "-analyzeduration", "1", "-thread_queue_size", "256", "-i", "pipe:3"});
    add({"-map", "0:v:0", "-map", "1:a:0"});
    // The pictures are sRGB; tagged BT.709 so players convert them back as they were.
    add({"-vf", "scale=out_color_matrix=bt709:out_range=tv"});
    add({"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv"});
    arguments.insert(arguments.end(), encoders.videoArguments.begin(), encoders.videoArguments.end());
    arguments.insert(arguments.end(), encoders.audioArguments.begin(), encoders.audioArguments.end());
    if (IsQuickTimeFamily(output)) {
        // The index up front: the file plays while it downloads.
        arguments.insert(arguments.end(), {"-movflags", "+faststart"});
    }
    arguments.insert(arguments.end(), {"-y", output.string()});
    return arguments;
}

FfmpegSink::FfmpegSink(std::filesystem::path ffmpeg, std::filesystem::path output, VideoFormat format)
    : m_ffmpeg(std::move(ffmpeg)), m_output(std::move(output)), m_format(format) {}

FfmpegSink::~FfmpegSink() {
    Stop();
}

bool FfmpegSink::Begin(std::string* error) {
    if (!CheckWritableFile(m_output, error)) {
        return false;
    }
    const std::optional<std::string> list = RunForOutput(m_ffmpeg, {"-hide_banner", "-encoders"});
    if (!list) {
        *error = m_ffmpeg.string() + " does not run (ffmpeg -encoders failed)";
        return false;
    }
    const std::optional<EncoderChoice> encoders = ChooseEncoders(*list);
    if (!encoders) {
        *error = m_ffmpeg.string() + " offers neither H.264 nor MPEG-4 video with AAC or MP3 sound";
        return false;
    }
    m_description = encoders->description;
    // A reader that went away must show as a failed write, not end the capture without a word.
    std::signal(SIGPIPE, SIG_IGN);
    int videoRead = -1;
    int audioRead = -1;
    int messageWrite = -1;
    if (!MakePipe(&videoRead, &m_videoPipe) || !MakePipe(&audioRead, &m_audioPipe) ||
        !MakePipe(&m_messagePipe, &messageWrite)) {
        *error = std::string("cannot make pipes for ffmpeg: ") + std::strerror(errno);
        for (int descriptor : {videoRead, audioRead, messageWrite}) {
            if (descriptor >= 0) {
                close(descriptor);
            }
        }
        return false;
    }
    const bool started =
        m_process.Start(m_ffmpeg, FfmpegArguments(m_output, m_format, *encoders),
                        {{0, videoRead}, {3, audioRead}, {1, messageWrite}, {2, messageWrite}}, true, error);
    close(videoRead);
    close(audioRead);
    close(messageWrite);
    if (!started) {
        for (int* descriptor : {&m_videoPipe, &m_audioPipe, &m_messagePipe}) {
            close(*descriptor);
            *descriptor = -1;
        }
        return false;
    }
    for (unsigned i = 0; i < kPicturesInFlight + 1; ++i) {
        m_free.Push(gpu::Image{});
    }
    m_pictureFeeder = std::thread([this] { FeedPictures(); });
    m_audioFeeder = std::thread([this] { FeedAudio(); });
    m_messageReader = std::thread([this] { CollectMessages(); });
    return true;
}

gpu::Image FfmpegSink::AcquirePicture() {
    return std::move(*m_free.Pop());
}

void FfmpegSink::FeedPictures() {
    while (std::optional<gpu::Image> picture = m_pictures.Pop()) {
        if (!m_failed && !WriteAll(m_videoPipe, picture->pixels.data(), picture->pixels.size())) {
            Fail(std::string("ffmpeg stopped reading the pictures: ") + std::strerror(errno));
        }
        m_free.Push(std::move(*picture));
    }
    // The end of the pictures: ffmpeg finishes the video stream.
    close(m_videoPipe);
    m_videoPipe = -1;
}

void FfmpegSink::FeedAudio() {
    while (std::optional<std::vector<std::int16_t>> samples = m_audio.Pop()) {
        if (!m_failed && !WriteAll(m_audioPipe, samples->data(), samples->size() * sizeof(std::int16_t))) {
            Fail(std::string("ffmpeg stopped reading the sound: ") + std::strerror(errno));
        }
    }
    close(m_audioPipe);
    m_audioPipe = -1;
}

void FfmpegSink::CollectMessages() {
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(m_messagePipe, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        // Only the end is ever shown; a chatty encoder cannot fill the memory.
        m_messages.append(buffer, static_cast<std::size_t>(got));
        if (m_messages.size() > 65536) {
            m_messages.erase(0, m_messages.size() - 16384);
        }
    }
    close(m_messagePipe);
    m_messagePipe = -1;
}

void FfmpegSink::Fail(const std::string& error) {
    std::lock_guard lock(m_errorMutex);
    if (!m_failed) {
        m_error = error;
        m_failed = true;
    }
}

bool FfmpegSink::Failed(std::string* error) {
    if (!m_failed) {
        return false;
    }
    std::lock_guard lock(m_errorMutex);
    *error = m_error;
    return true;
}

bool FfmpegSink::Write(std::int64_t, gpu::Image picture, std::span<const std::int16_t> audio,
                       std::string* error) {
    if (Failed(error)) {
        m_free.Push(std::move(picture));
        return false;
    }
    const auto expected =
        static_cast<std::size_t>(m_format.width) * static_cast<std::size_t>(m_format.height) * 4;
    if (picture.pixels.size() != expected) {
        *error = "a captured picture does not have the video's size";
        m_free.Push(std::move(picture));
        Fail(*error);
        return false;
    }
    // The sound first: ffmpeg never waits for sound that is behind the pictures it already has.
    m_audio.Push(std::vector<std::int16_t>(audio.begin(), audio.end()));
    m_pictures.Push(std::move(picture));
    return true;
}

void FfmpegSink::Stop() {
    m_pictures.Close();
    m_audio.Close();
    for (std::thread* feeder : {&m_pictureFeeder, &m_audioFeeder}) {
        if (feeder->joinable()) {
            feeder->join();
        }
    }
    // With both inputs at their end ffmpeg completes the file and exits, closing its messages.
    if (m_messageReader.joinable()) {
        m_messageReader.join();
    }
}

bool FfmpegSink::Finish(std::string* error) {
    Stop();
    if (!m_process.Running()) {
        *error = "ffmpeg was not started";
        return false;
    }
    const int status = m_process.Wait(&m_encoderSeconds);
    if (status != 0) {
        const std::string said = LastLine(m_messages);
        *error =
            "ffmpeg failed (exit status " + std::to_string(status) + ")" + (said.empty() ? "" : ": " + said);
        return false;
    }
    if (Failed(error)) {
        return false;
    }
    return true;
}

} // namespace capture
