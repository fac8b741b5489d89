/*
 * Turns the pictures of a run into a compressed video in one pass. makeRecording readies the
 * encoder, the temporary file and the container; then startShot opens each shot, take adds its
 * pictures, and finish drains the encoder and puts the file in its place. One frame buffer is
 * shared: take converts a picture into it, and holdLastPicture sends the same pixels again to fill
 * the shot's time. FFmpeg's output comes back through writePacket and seekTo, which work on the
 * temporary. Failures travel as text, an empty string meaning success.
 */
#include "platform/linux/recording.h"

#include "platform/linux/wholefile.h"
#include "runner/fileops.h"
#include "runner/message.h"
#include "runner/session.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The video's rate: one frame for each animation frame of a turn, so that a turn is this many frames.
constexpr int kFramesPerSecond = 1000 / kFrameMilliseconds;
// The least length of a shot that has a picture, a new wall's as well as a turn's: ten animation
// frames and an equally long still half make 20.
constexpr int64_t kFramesPerShot = kTurnMilliseconds / kFrameMilliseconds;
constexpr int kIoBufferBytes = 1 << 16;
// The progress line changes no more often than this.
constexpr std::chrono::milliseconds kProgressEvery{500};

std::string ffmpegError(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

struct CodecChoice {
    const char* container;
    const char* encoder;
};

CodecChoice codecFor(VideoFormat format)
{
    return format == VideoFormat::H264InMp4 ? CodecChoice{"mp4", "libx264"} : CodecChoice{"webm", "libvpx-vp9"};
}

// FFmpeg keeps this object's address for writePacket and seekTo, so it must stay where it was made
// for as long as io_ lives. The raw pointers are owned here, except stream_, which belongs to
// container_.
class Recording : public PictureSink {
public:
    Recording(const Options& options) : path_(options.recordFile), turns_(options.turns) {}
    ~Recording() override;

    // Everything up to the container's header; empty, or why the video cannot be begun.
    std::string begin(const Options& options);

    void startShot(Shot shot) override;
    std::string take(const QImage& picture) override;
    std::string finish() override;

private:
    std::string beginEncoder(const Options& options);
    std::string beginContainer(const Options& options);
    std::string send(const AVFrame* frame);
    void holdLastPicture();
    void showProgress();
    std::string writeFailure(int error) const;

    // FFmpeg hands the bytes as const from version 7 on: the one template takes either.
    template <typename Byte>
    static int writePacket(void* self, Byte* data, int size);
    static int64_t seekTo(void* self, int64_t offset, int whence);

    std::string path_;
    int64_t turns_;
    PartFile file_;
    // The errno of a failed write, 0 while none has failed. It is kept because the error FFmpeg
    // later reports need not name the cause.
    int writeError_ = 0;
    AVFormatContext* container_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* convert_ = nullptr;
    // The next frame's number and also its time, as the encoder's time base is one frame. It only
    // grows, in send().
    int64_t nextPts_ = 0;
    int64_t shotStartPts_ = 0;
    // Whether frame_ holds a picture of the current shot; without one there is nothing to hold.
    bool shotTaken_ = false;
    int64_t turnsDone_ = 0;
    // A failure while the last picture was held, given at the next picture.
    std::string failure_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point progressShown_{};
};

// Also runs after a begin() that stopped halfway: the pointers not yet set are null, which these
// calls accept. The container does not free a custom io_, and io_ does not free its buffer, so
// both are released here. The buffer is taken from io_ because FFmpeg may have replaced the one
// first allocated.
Recording::~Recording()
{
    avformat_free_context(container_);
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    avcodec_free_context(&encoder_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    sws_freeContext(convert_);
    // A video that did not end well leaves nothing behind.
    abandonPartFile(file_);
}

// The encoder comes before the file, so that a missing encoder or a size too small is reported
// without a temporary having been made.
std::string Recording::begin(const Options& options)
{
    if (const std::string reason = beginEncoder(options); !reason.empty())
        return reason;
    if (const int error = beginWholeFile(path_, file_))
        return std::strerror(error);
    return beginContainer(options);
}

std::string Recording::beginEncoder(const Options& options)
{
    const CodecChoice choice = codecFor(options.recordFormat);
    const AVCodec* codec = avcodec_find_encoder_by_name(choice.encoder);
    if (!codec)
        return std::string("this FFmpeg has no ") + choice.encoder + " encoder";
    encoder_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!encoder_ || !frame_ || !packet_)
        return "not enough memory for the encoder";
    // YUV 4:2:0 keeps one colour sample for each 2x2 pixels. Clearing the lowest bit rounds down
    // to even: 1921 becomes 1920, and 1 becomes 0, which is refused below.
    encoder_->width = options.width & ~1;
    encoder_->height = options.height & ~1;
    if (encoder_->width == 0 || encoder_->height == 0)
        return "a video needs at least 2x2 pixels";
    encoder_->time_base = AVRational{1, kFramesPerSecond};
    encoder_->framerate = AVRational{kFramesPerSecond, 1};
    encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
    // At most ten seconds between key frames: a longer gap makes a smaller file but coarser
    // seeking.
    encoder_->gop_size = 10 * kFramesPerSecond;
    encoder_->thread_count = 0;
    if (options.recordFormat == VideoFormat::H264InMp4) {
        av_opt_set(encoder_->priv_data, "preset", "veryfast", 0);
        av_opt_set(encoder_->priv_data, "crf", "23", 0);
    } else {
        av_opt_set(encoder_->priv_data, "deadline", "realtime", 0);
        av_opt_set(encoder_->priv_data, "cpu-used", "8", 0);
        av_opt_set(encoder_->priv_data, "row-mt", "1", 0);
        av_opt_set(encoder_->priv_data, "crf", "32", 0);
        // For VP9 a zero bit rate makes crf a pure quality target; with any other rate, that rate
        // would also cap the quality.
        encoder_->bit_rate = 0;
    }
    if (const int error = avcodec_open2(encoder_, codec, nullptr); error < 0)
        return std::string("the ") + choice.encoder + " encoder does not start: " + ffmpegError(error);
    frame_->format = encoder_->pix_fmt;
    frame_->width = encoder_->width;
    frame_->height = encoder_->height;
    if (av_frame_get_buffer(frame_, 0) < 0)
        return "not enough memory for a frame";
    // The screen's pixels are 32-bit words 0xAARRGGBB in the machine's order, as FFmpeg's RGB32 names them.
    convert_ = sws_getContext(encoder_->width, encoder_->height, AV_PIX_FMT_RGB32, encoder_->width, encoder_->height,
                              AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    return convert_ ? "" : "the colour conversion does not start";
}

std::string Recording::beginContainer(const Options& options)
{
    const CodecChoice choice = codecFor(options.recordFormat);
    if (avformat_alloc_output_context2(&container_, nullptr, choice.container, nullptr) < 0 || !container_)
        return std::string("this FFmpeg cannot write ") + choice.container;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    io_ = buffer ? avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, writePacket, seekTo) : nullptr;
    // Until io_ exists nothing else owns the buffer, so it is freed here; av_free accepts null.
    if (!io_) {
        av_free(buffer);
        return "not enough memory for the output";
    }
    container_->pb = io_;
    container_->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
    if (container_->oformat->flags & AVFMT_GLOBALHEADER)
        encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    stream_ = avformat_new_stream(container_, nullptr);
    if (!stream_ || avcodec_parameters_from_context(stream_->codecpar, encoder_) < 0)
        return "not enough memory for the video stream";
    // Only a wish: writing the header may replace the stream's time base by one the container
    // prefers, which is why send() rescales every packet.
    stream_->time_base = encoder_->time_base;
    stream_->avg_frame_rate = encoder_->framerate;
    if (const int error = avformat_write_header(container_, nullptr); error < 0)
        return writeFailure(error);
    return "";
}

// The picture shown until now stays on the screen until a turn's time has passed since it came.
void Recording::holdLastPicture()
{
    // Sends the same pixels under new times until the shot is full. A turn that began at frame 40
    // and gave ten pictures stands at 50, so ten repeats take it to 60. A shot already that long
    // gets none. An error stops the loop and waits in failure_, since startShot cannot return it.
    while (shotTaken_ && failure_.empty() && nextPts_ < shotStartPts_ + kFramesPerShot)
        failure_ = send(frame_);
    shotStartPts_ = nextPts_;
    shotTaken_ = false;
}

void Recording::startShot(Shot shot)
{
    holdLastPicture();
    if (shot == Shot::Turn)
        ++turnsDone_;
    showProgress();
}

std::string Recording::take(const QImage& picture)
{
    if (!failure_.empty())
        return failure_;
    // The encoder may still hold the last frame: the next one is drawn into a buffer of its own.
    if (const int error = av_frame_make_writable(frame_); error < 0)
        return "cannot record " + quotedText(path_) + ": " + ffmpegError(error);
    // The picture must be at least the encoder's size. The stride steps over a whole source row,
    // so an odd last column is skipped, and an odd last row is never read.
    const uint8_t* source[1] = {picture.constBits()};
    const int sourceStride[1] = {int(picture.bytesPerLine())};
    sws_scale(convert_, source, sourceStride, 0, encoder_->height, frame_->data, frame_->linesize);
    shotTaken_ = true;
    return send(frame_);
}

// Sends a frame (or, with none, the end of the frames) to the encoder and writes what comes out.
std::string Recording::send(const AVFrame* frame)
{
    if (frame)
        frame_->pts = nextPts_++;
    int error = avcodec_send_frame(encoder_, frame);
    while (error >= 0) {
        // One frame may yield no packet or several. Emptying the encoder each time leaves it ready
        // for the next frame; EAGAIN means it wants more input, EOF that the final drain is
        // complete.
        error = avcodec_receive_packet(encoder_, packet_);
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF)
            return "";
        if (error < 0)
            break;
        // From frames to the container's ticks: with WebM's milliseconds, frame 7 at 20 a second
        // becomes 350.
        av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        // Takes over the packet's data and leaves packet_ blank for the next round.
        error = av_interleaved_write_frame(container_, packet_);
    }
    return writeFailure(error);
}

std::string Recording::finish()
{
    holdLastPicture();
    std::string failure = failure_.empty() ? send(nullptr) : failure_;
    if (failure.empty()) {
        // The trailer is still partly in io_'s buffer until the flush, which returns no error
        // itself; a write that fails there shows only in writeError_. The file must not be placed
        // before this check.
        const int error = av_write_trailer(container_);
        avio_flush(io_);
        if (error < 0 || writeError_)
            failure = writeFailure(error < 0 ? error : AVERROR(writeError_));
    }
    if (failure.empty())
        if (const int error = placePartFile(file_, path_, {}))
            failure = "cannot record " + quotedText(path_) + ": " + std::strerror(error);
    return failure;
}

void Recording::showProgress()
{
    const auto now = std::chrono::steady_clock::now();
    // progressShown_ starts at the clock's zero, so the first call normally gets through.
    if (now - progressShown_ < kProgressEvery)
        return;
    progressShown_ = now;
    const int64_t done = std::min(turnsDone_, turns_);
    const double seconds = std::chrono::duration<double>(now - started_).count();
    std::string line = "recording " + std::to_string(done) + " of " + std::to_string(turns_) + " turns";
    // A turn is counted as it starts, so at the first one there is hardly any time to judge by.
    // With 10 of 100 counted after 15 seconds, 1.5 × 90 gives 135, shown as 2 min 15 s.
    if (done >= 2) {
        const int64_t left = std::llround(seconds / double(done) * double(turns_ - done));
        line += ", about " + (left >= 60 ? std::to_string(left / 60) + " min " : "") + std::to_string(left % 60) +
            " s left";
    }
    ::showProgress(line);
}

std::string Recording::writeFailure(int error) const
{
    // The errno of our own write comes first. AVERROR only negates an errno, so a full disk or a
    // file too large is turned back for strerror; other codes are left to FFmpeg's text.
    const int cause = writeError_ ? writeError_ : error == AVERROR(ENOSPC) || error == AVERROR(EFBIG) ? -error : 0;
    return "cannot record " + quotedText(path_) + ": " + (cause ? std::strerror(cause) : ffmpegError(error));
}

template <typename Byte>
int Recording::writePacket(void* self, Byte* data, int size)
{
    auto* recording = static_cast<Recording*>(self);
    if (const int error = writeWhole(
            recording->file_.fd, std::string_view(reinterpret_cast<const char*>(data), static_cast<size_t>(size)))) {
        recording->writeError_ = error;
        return AVERROR(error);
    }
    return size;
}

// Lets the container go back and fill in sizes it learns only later. AVSEEK_SIZE asks for the
// file's length and must not move the position; AVSEEK_FORCE is a hint lseek does not know, so it
// is masked off.
int64_t Recording::seekTo(void* self, int64_t offset, int whence)
{
    const int fd = static_cast<Recording*>(self)->file_.fd;
    if (whence == AVSEEK_SIZE) {
        struct stat info {};
        return fstat(fd, &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    }
    const off_t at = lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

} // namespace

bool recordingBuiltIn()
{
    return true;
}

std::unique_ptr<PictureSink> makeRecording(const Options& options, std::string& reason)
{
    // Applies to the whole process: FFmpeg prints nothing, and errors reach the user only through
    // the returned texts.
    av_log_set_level(AV_LOG_QUIET);
    auto recording = std::make_unique<Recording>(options);
    reason = recording->begin(options);
    return reason.empty() ? std::move(recording) : nullptr;
}
