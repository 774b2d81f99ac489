/*
 * Opens a container through libavformat over its own byte sources and gives out pictures and
 * 16-bit stereo sound on request. Both requests repeat Step, which receives a frame, feeds a
 * queued packet, reads the container or flushes the decoder. The two streams share one demuxer, so
 * packets met while looking for one are queued for the other. A decoded picture stays in Impl for
 * ConvertPicture to scale, while sound is converted at once into a buffer that later sound
 * overwrites.
 */
#include "platform/video_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace ruvo::platform {
namespace {

// The containers a game's video comes in; the raw formats that carry only video are included.
constexpr const char* kVideoFormats =
    "mpeg,mpegts,mpegvideo,avi,asf,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,ogg,flv,m4v,h264,hevc";
constexpr int kIoBufferSize = 32 * 1024;
constexpr int kMaxDecoderThreads = 4;
constexpr int kMaxSoundChannels = 16;
constexpr int kMaxSoundRate = 384'000;
// Packets of one stream held while the other one is looked for.
constexpr std::size_t kMaxQueuedPackets = 4096;
// 64 MiB of packet data; reaching either limit makes a queue full.
constexpr std::int64_t kMaxQueuedBytes = 64 << 20;
// Decode errors in a row after which the data counts as ended.
constexpr int kMaxDecodeErrors = 64;
// Packets read in a row without a picture or sound coming out of them.
constexpr int kMaxBarrenPackets = 20'000;
constexpr double kDefaultFrameSeconds = 1.0 / 30;

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Where the container's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual int Read(std::uint8_t* into, int size) = 0;  // bytes read, 0 at the end, < 0 error
  virtual std::int64_t Seek(std::int64_t offset, int whence) = 0;  // the new offset, < 0 error
  virtual std::int64_t Size() = 0;
};

class FileSource final : public ByteSource {
 public:
  // Takes over the descriptor and closes it when destroyed.
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override { ::close(fd_); }
  int Read(std::uint8_t* into, int size) override {
    const ssize_t got = ::read(fd_, into, static_cast<std::size_t>(size));
    return got < 0 ? -1 : static_cast<int>(got);
  }
  std::int64_t Seek(std::int64_t offset, int whence) override {
    return ::lseek(fd_, offset, whence);
  }
  std::int64_t Size() override {
    // The size is found by seeking to the end, so the read position is saved and put back for the
    // reads that follow.
    const off_t here = ::lseek(fd_, 0, SEEK_CUR);
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    ::lseek(fd_, here, SEEK_SET);
    return end;
  }

 private:
  int fd_;
};

class BytesSource final : public ByteSource {
 public:
  explicit BytesSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int Read(std::uint8_t* into, int size) override {
    // Cannot wrap below zero, since Seek keeps the position between 0 and the size.
    const std::size_t left = bytes_.size() - position_;
    const std::size_t n = std::min(left, static_cast<std::size_t>(size));
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), n, into);
    position_ += n;
    return static_cast<int>(n);
  }
  std::int64_t Seek(std::int64_t offset, int whence) override {
    std::int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<std::int64_t>(position_);
    if (whence == SEEK_END) base = Size();
    const std::int64_t to = base + offset;
    // The very end is a valid place to seek to; a read there returns 0.
    if (to < 0 || to > Size()) return -1;
    position_ = static_cast<std::size_t>(to);
    return to;
  }
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

int ReadPacket(void* opaque, std::uint8_t* buffer, int size) {
  const int got = static_cast<ByteSource*>(opaque)->Read(buffer, size);
  if (got < 0) return AVERROR(EIO);
  // libavformat expects its own end code from a read callback, not a count of 0.
  return got == 0 ? AVERROR_EOF : got;
}

std::int64_t SeekSource(void* opaque, std::int64_t offset, int whence) {
  auto* source = static_cast<ByteSource*>(opaque);
  // This is a question about the size, not a move, so it has to be answered before the value is
  // used as a seek origin.
  if (whence & AVSEEK_SIZE) return source->Size();
  // The force flag is only a hint and would make the origin unknown to lseek.
  const std::int64_t to = source->Seek(offset, whence & ~AVSEEK_FORCE);
  return to < 0 ? AVERROR(EIO) : to;
}

// Nothing but the file itself is opened: references to other files and playlists are refused.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

// Owns its packets: Push takes a packet over, Pop hands it to the caller to free, and the
// destructor frees the rest. Pop needs a queue that is not empty.
struct PacketQueue {
  std::deque<AVPacket*> packets;
  std::int64_t bytes = 0;

  bool Full() const { return packets.size() >= kMaxQueuedPackets || bytes >= kMaxQueuedBytes; }
  void Push(AVPacket* packet) {
    bytes += packet->size;
    packets.push_back(packet);
  }
  AVPacket* Pop() {
    AVPacket* packet = packets.front();
    packets.pop_front();
    bytes -= packet->size;
    return packet;
  }
  ~PacketQueue() {
    for (AVPacket* packet : packets) av_packet_free(&packet);
  }
};

// One decoded stream: its decoder, the packets read for it and not yet decoded, and whether the
// decoder has frames to give.
struct StreamDecoder {
  // Stays -1 until a decoder has opened, so that no packet matches a stream that is not decoded.
  int index = -1;
  AVCodecContext* codec = nullptr;
  AVRational timeBase{1, 1};
  PacketQueue queue;
  bool hasFrames = false;  // a packet (or the flush) went in since the decoder last ran dry
  // Set once the decoder has been told that no more packets follow. Frames it still holds may come
  // out after that; `done` is set when they have.
  bool flushed = false;
  bool done = false;
  // Failures since the last good frame; Step sets it back to 0 with each frame received.
  int errors = 0;

  ~StreamDecoder() { avcodec_free_context(&codec); }
  bool Open() const { return codec != nullptr; }
};

}  // namespace

struct VideoFile::Impl {
  // The IO callbacks hold a plain pointer to this. As a member it is destroyed after the
  // destructor's body, so it outlives the container that reads through it.
  std::unique_ptr<ByteSource> source;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  StreamDecoder video;
  StreamDecoder sound;
  AVFrame* frame = nullptr;  // the last picture
  AVFrame* soundFrame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  // The format the resampler was made for.
  int resamplerFormat = -1;
  int resamplerRate = 0;
  AVChannelLayout resamplerLayout{};
  std::uint32_t soundRate = 0;
  VideoInfo info;
  double origin = 0;  // the container's start time, seconds
  double pictureTime = 0;
  bool havePicture = false;
  double soundTime = 0;
  std::vector<std::int16_t> soundSamples;
  bool demuxEnded = false;
  // Counts up with each read and goes back to 0 when either decoder gives a frame, so only an
  // unbroken run of useless packets ends the data.
  int barrenPackets = 0;

  ~Impl() {
    av_frame_free(&frame);
    av_frame_free(&soundFrame);
    av_packet_free(&packet);
    sws_freeContext(scaler);
    swr_free(&resampler);
    av_channel_layout_uninit(&resamplerLayout);
    // The container is closed before its IO context, which it may still use while closing.
    if (format != nullptr) avformat_close_input(&format);
    if (io != nullptr) {
      // The buffer is freed through the context, because libavformat may have replaced the one
      // allocated at opening. Freeing the context alone would leak it.
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  double Seconds(std::int64_t timestamp, AVRational base) const {
    // A timestamp of 180000 in units of 1/90000 is 2 s; with an origin of 0.5 the result is 1.5.
    return static_cast<double>(timestamp) * av_q2d(base) - origin;
  }

  bool OpenContainer(std::string& error) {
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
    if (buffer == nullptr) {
      error = "out of memory";
      return false;
    }
    // From here on the context holds the buffer; only when it could not be made is the buffer
    // freed by hand. Failures further down leave their cleaning up to the destructor.
    io =
        avio_alloc_context(buffer, kIoBufferSize, 0, source.get(), ReadPacket, nullptr, SeekSource);
    if (io == nullptr) {
      av_free(buffer);
      error = "out of memory";
      return false;
    }
    format = avformat_alloc_context();
    if (format == nullptr) {
      error = "out of memory";
      return false;
    }
    format->pb = io;
    // Tells libavformat that the IO context belongs to the caller, so closing the container leaves
    // it for the destructor.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = RefuseNestedOpen;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kVideoFormats, 0);
    av_dict_set(&options, "max_streams", "32", 0);
    // The name is empty because the bytes come from `pb`. On failure the call frees the context
    // itself.
    const int opened = avformat_open_input(&format, "", nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
      // The context was freed by the failed open; the custom IO is ours to free.
      format = nullptr;
      error = "not a video file (" + ErrorText(opened) + ")";
      return false;
    }
    // Reads some packets ahead, since formats without a full header show picture size and sound
    // layout only in their data.
    const int found = avformat_find_stream_info(format, nullptr);
    if (found < 0) {
      error = "no readable streams (" + ErrorText(found) + ")";
      return false;
    }
    // Some containers start far from zero; taking their start time off in Seconds makes pictures
    // and sound count from the same beginning.
    if (format->start_time != AV_NOPTS_VALUE)
      origin = static_cast<double>(format->start_time) / AV_TIME_BASE;
    // An unknown duration leaves the field at its default.
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
      info.durationSeconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    return true;
  }

  bool OpenDecoder(StreamDecoder& decoder, int index, const AVCodec* codec) {
    AVStream* stream = format->streams[index];
    decoder.codec = avcodec_alloc_context3(codec);
    if (decoder.codec == nullptr ||
        avcodec_parameters_to_context(decoder.codec, stream->codecpar) < 0) {
      // Leaves the pointer null, which is how Open() tells that this stream is not decoded.
      avcodec_free_context(&decoder.codec);
      return false;
    }
    decoder.codec->pkt_timebase = stream->time_base;
    // OpenStreams checks only the size given by the container; this limit also holds when the
    // coded data announces a larger picture later.
    decoder.codec->max_pixels = kMaxVideoPixels;
    // hardware_concurrency may return 0 when it does not know, so at least one thread is asked
    // for.
    decoder.codec->thread_count =
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxDecoderThreads);
    if (avcodec_open2(decoder.codec, codec, nullptr) < 0) {
      avcodec_free_context(&decoder.codec);
      return false;
    }
    decoder.index = index;
    decoder.timeBase = stream->time_base;
    return true;
  }

  bool OpenStreams(std::string& error) {
    const AVCodec* codec = nullptr;
    const int videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (videoIndex < 0 || codec == nullptr) {
      error = "no picture stream that can be decoded";
      return false;
    }
    // The size is checked before a decoder is opened for it. The product is taken in 64 bits so
    // that it cannot overflow an int.
    const AVCodecParameters* parameters = format->streams[videoIndex]->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0 || parameters->width > kMaxVideoSide ||
        parameters->height > kMaxVideoSide ||
        static_cast<std::int64_t>(parameters->width) * parameters->height > kMaxVideoPixels) {
      error = "picture size " + std::to_string(parameters->width) + "x" +
              std::to_string(parameters->height) + " out of range";
      return false;
    }
    if (!OpenDecoder(video, videoIndex, codec)) {
      error = "the picture decoder cannot start";
      return false;
    }
    info.width = parameters->width;
    info.height = parameters->height;
    const AVRational rate = av_guess_frame_rate(format, format->streams[videoIndex], nullptr);
    const double fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    // 25 pictures a second give 0.04 s. A missing rate or one outside 1..240 gets the default, as
    // this value later stands in for missing timestamps.
    info.frameSeconds = fps >= 1 && fps <= 240 ? 1 / fps : kDefaultFrameSeconds;

    const AVCodec* soundCodec = nullptr;
    // A rate of 0 asks for no sound at all. Otherwise the picture's stream is passed along, so
    // that sound belonging to the same programme is preferred.
    const int soundIndex = soundRate == 0 ? -1
                                          : av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1,
                                                                videoIndex, &soundCodec, 0);
    // A failure here is not an error: the video then opens without sound.
    if (soundIndex >= 0 && soundCodec != nullptr) OpenDecoder(sound, soundIndex, soundCodec);
    info.hasSound = sound.Open();
    // Streams not decoded are not read.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      // A sound stream whose decoder did not open is discarded too, because sound.index is still
      // -1.
      if (static_cast<int>(i) != video.index && static_cast<int>(i) != sound.index)
        format->streams[i]->discard = AVDISCARD_ALL;
    }
    frame = av_frame_alloc();
    soundFrame = av_frame_alloc();
    packet = av_packet_alloc();
    if (frame == nullptr || soundFrame == nullptr || packet == nullptr) {
      error = "out of memory";
      return false;
    }
    return true;
  }

  // Asks the decoder for what it still holds; once that has been given (or was lost to an error),
  // the stream is done.
  void Flush(StreamDecoder& decoder) {
    if (!decoder.Open()) return;
    // The end is announced to the decoder only once. A second call comes after its frames have run
    // out, and then the stream is done.
    if (decoder.flushed) {
      if (!decoder.hasFrames) decoder.done = true;
      return;
    }
    decoder.flushed = true;
    // A refused flush means that nothing more can be fetched.
    decoder.hasFrames = avcodec_send_packet(decoder.codec, nullptr) >= 0;
    if (!decoder.hasFrames) decoder.done = true;
  }

  // Reads one packet into the queue of its stream; false once the data has ended.
  bool ReadOnePacket() {
    if (demuxEnded) return false;
    // The limit is tested first, so a stream that yields nothing stops being read. A read error
    // ends the data just as its real end does.
    if (++barrenPackets > kMaxBarrenPackets || av_read_frame(format, packet) < 0) {
      demuxEnded = true;
      return false;
    }
    StreamDecoder* target = packet->stream_index == video.index   ? &video
                            : packet->stream_index == sound.index ? &sound
                                                                  : nullptr;
    // A flushed decoder takes no more input, so late packets for it are dropped. True still means
    // that the container may have more.
    if (target == nullptr || !target->Open() || target->flushed) {
      av_packet_unref(packet);
      return true;
    }
    AVPacket* kept = av_packet_alloc();
    // Running out of memory costs this one packet; the reading goes on.
    if (kept == nullptr) {
      av_packet_unref(packet);
      return true;
    }
    // Moves the data into the queue's own packet and leaves the shared one blank for the next
    // read.
    av_packet_move_ref(kept, packet);
    target->queue.Push(kept);
    return true;
  }

  // Gives the decoder its next packet; false when none is queued.
  bool FeedQueued(StreamDecoder& decoder) {
    if (decoder.queue.packets.empty()) return false;
    AVPacket* next = decoder.queue.Pop();
    // Step comes here only after the decoder has run dry, so it has room for input. It keeps its
    // own reference to the data, and the packet can be freed at once.
    const int sent = avcodec_send_packet(decoder.codec, next);
    av_packet_free(&next);
    if (sent >= 0) {
      decoder.hasFrames = true;
    } else if (++decoder.errors > kMaxDecodeErrors) {
      // A single bad packet is skipped; only a long run of failures gives the stream up.
      EndStream(decoder);
    }
    return true;
  }

  // Gives up on further input but not on frames the decoder already holds: the queue is emptied,
  // then the flush lets them come out. Packets read for this stream later are dropped.
  void EndStream(StreamDecoder& decoder) {
    while (!decoder.queue.packets.empty()) {
      AVPacket* dropped = decoder.queue.Pop();
      av_packet_free(&dropped);
    }
    Flush(decoder);
  }

  // One step towards the decoder's next frame: receive, feed, flush or read; every step moves on.
  // Returns Yes with a frame in `into`, End when the stream has no more, NotYet when the step is
  // done and another may follow. While the other stream's queue is full, its oldest packet is
  // given up for a new one when `dropOther` (the picture goes before the sound); otherwise nothing
  // is read.
  Decoded Step(StreamDecoder& decoder, StreamDecoder& other, AVFrame* into, bool dropOther) {
    if (decoder.done) return Decoded::End;
    // Frames are fetched before anything is fed, because a decoder with output waiting may refuse
    // a new packet.
    if (decoder.hasFrames) {
      const int received = avcodec_receive_frame(decoder.codec, into);
      if (received == 0) {
        decoder.errors = 0;
        barrenPackets = 0;
        return Decoded::Yes;
      }
      // Cleared before the error is looked at: when EndStream meets a stream already flushed, this
      // is what lets Flush mark it done.
      decoder.hasFrames = false;
      if (received == AVERROR_EOF) {
        decoder.done = true;
        return Decoded::End;
      }
      // EAGAIN only says that the decoder wants another packet, so it does not count as an error.
      if (received != AVERROR(EAGAIN) && ++decoder.errors > kMaxDecodeErrors) EndStream(decoder);
      return Decoded::NotYet;
    }
    if (FeedQueued(decoder)) return Decoded::NotYet;
    // Reached only with an empty queue, so every packet already read is decoded before the flush.
    if (demuxEnded) {
      Flush(decoder);
      return decoder.done ? Decoded::End : Decoded::NotYet;
    }
    if (other.queue.Full()) {
      // Nothing has moved in this case, and repeating the step would not help; NextSound tests for
      // it beforehand so as not to loop here.
      if (!dropOther) return Decoded::NotYet;
      AVPacket* dropped = other.queue.Pop();
      av_packet_free(&dropped);
    }
    if (!ReadOnePacket()) Flush(decoder);
    return Decoded::NotYet;
  }

  // Turns the frame in soundFrame into stereo at soundRate. False means that this frame gives no
  // samples, and NextSound goes on to the next one.
  bool ConvertSound() {
    AVFrame* f = soundFrame;
    const int channels = f->ch_layout.nb_channels;
    if (channels <= 0 || channels > kMaxSoundChannels || f->sample_rate <= 0 ||
        f->sample_rate > kMaxSoundRate || f->nb_samples <= 0) {
      return false;
    }
    // A stream may change its format midway, so the resampler is rebuilt whenever the frame no
    // longer fits what it was made for.
    if (resampler == nullptr || resamplerFormat != f->format || resamplerRate != f->sample_rate ||
        av_channel_layout_compare(&resamplerLayout, &f->ch_layout) != 0) {
      swr_free(&resampler);
      av_channel_layout_uninit(&resamplerLayout);
      AVChannelLayout in{};
      // A bare channel count says nothing about speakers; the usual layout for that count is
      // assumed, such as stereo for 2.
      if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, channels);
      else if (av_channel_layout_copy(&in, &f->ch_layout) < 0)
        return false;
      AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      const int made = swr_alloc_set_opts2(
          &resampler, &stereo, AV_SAMPLE_FMT_S16, static_cast<int>(soundRate), &in,
          static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
      av_channel_layout_uninit(&in);
      if (made < 0 || swr_init(resampler) < 0) {
        // With the pointer null again, the next frame tries anew instead of using a half-made
        // resampler.
        swr_free(&resampler);
        return false;
      }
      // Keeps the frame's own layout and not the assumed one; otherwise each frame with an
      // unspecified layout would differ from it and force a rebuild.
      av_channel_layout_copy(&resamplerLayout, &f->ch_layout);
      resamplerFormat = f->format;
      resamplerRate = f->sample_rate;
    }
    // An upper bound that includes samples the resampler held back earlier. 1024 frames at 48000
    // Hz become about 941 at 44100 Hz; the buffer is cut to the real count after converting.
    const int room = swr_get_out_samples(resampler, f->nb_samples);
    if (room <= 0) return false;
    soundSamples.resize(2 * static_cast<std::size_t>(room));
    std::uint8_t* out = reinterpret_cast<std::uint8_t*>(soundSamples.data());
    const int got = swr_convert(resampler, &out, room,
                                const_cast<const std::uint8_t**>(f->extended_data), f->nb_samples);
    // The resampler may keep a short input to itself at first; it comes out with later frames.
    if (got <= 0) return false;
    soundSamples.resize(2 * static_cast<std::size_t>(got));
    const std::int64_t stamp = f->best_effort_timestamp;
    soundTime = stamp == AV_NOPTS_VALUE ? soundTime : Seconds(stamp, sound.timeBase);
    return true;
  }
};

VideoFile::VideoFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined where Impl is complete, as its deletion requires.
VideoFile::~VideoFile() = default;

namespace {

std::unique_ptr<VideoFile::Impl> OpenSource(std::unique_ptr<ByteSource> source,
                                            std::uint32_t soundRate, std::string& error) {
  // A damaged file would fill the standard error stream with the decoders' complaints; the
  // reason a file fails is given by `error`.
  av_log_set_level(AV_LOG_FATAL);
  auto impl = std::make_unique<VideoFile::Impl>();
  // Has to be in place before OpenContainer, which passes the raw pointer to the IO callbacks.
  impl->source = std::move(source);
  impl->soundRate = soundRate;
  // On failure the partly built Impl is destroyed, which frees whatever was made so far and closes
  // the source.
  if (!impl->OpenContainer(error) || !impl->OpenStreams(error)) return nullptr;
  return impl;
}

}  // namespace

std::unique_ptr<VideoFile> VideoFile::Open(const Path& path, std::uint32_t soundRate,
                                           std::string& error) {
  // Opened without waiting (a named pipe or a device in its place would wait for ever) and read
  // only when it is a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat info {};
  // The check is made on the open descriptor and not on the path, so the file examined is the one
  // that is read. Until a FileSource takes it over, the descriptor has to be closed by hand.
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) ::close(fd);
    error = "cannot be read";
    return nullptr;
  }
  std::unique_ptr<Impl> impl = OpenSource(std::make_unique<FileSource>(fd), soundRate, error);
  if (impl == nullptr) return nullptr;
  return std::unique_ptr<VideoFile>(new VideoFile(std::move(impl)));
}

std::unique_ptr<VideoFile> VideoFile::OpenBytes(std::vector<std::uint8_t> bytes,
                                                std::uint32_t soundRate, std::string& error) {
  std::unique_ptr<Impl> impl =
      OpenSource(std::make_unique<BytesSource>(std::move(bytes)), soundRate, error);
  if (impl == nullptr) return nullptr;
  return std::unique_ptr<VideoFile>(new VideoFile(std::move(impl)));
}

const VideoInfo& VideoFile::Info() const { return impl_->info; }

Decoded VideoFile::NextPicture() {
  Impl& d = *impl_;
  for (;;) {
    // The last argument lets old sound packets be dropped when their queue is full, so pictures
    // keep coming even if nobody asks for sound. The decoder reuses the same frame, so the
    // previous picture is lost once the next is looked for.
    const Decoded step = d.Step(d.video, d.sound, d.frame, true);
    if (step == Decoded::End) {
      d.havePicture = false;
      return Decoded::End;
    }
    if (step == Decoded::NotYet) continue;
    if (d.frame->width <= 0 || d.frame->height <= 0 || d.frame->format < 0) continue;
    const std::int64_t stamp = d.frame->best_effort_timestamp;
    // A picture without a timestamp follows the one before by one frame length: at 25 a second,
    // 2.00 is followed by 2.04.
    d.pictureTime = stamp == AV_NOPTS_VALUE ? d.pictureTime + d.info.frameSeconds
                                            : d.Seconds(stamp, d.video.timeBase);
    d.havePicture = true;
    return Decoded::Yes;
  }
}

double VideoFile::PictureTime() const { return impl_->pictureTime; }

Point VideoFile::PictureSize() const {
  if (!impl_->havePicture) return {};
  // The size of the decoded frame, which may differ from Info when the stream changes its size
  // midway.
  return {impl_->frame->width, impl_->frame->height};
}

// The caller chooses the size; `texels` must already hold width times height elements of four
// bytes, since rows are written without padding.
bool VideoFile::ConvertPicture(XrgbPicture& target) {
  Impl& d = *impl_;
  if (!d.havePicture || target.width <= 0 || target.height <= 0 || target.width > kMaxVideoSide ||
      target.height > kMaxVideoSide) {
    return false;
  }
  const AVFrame* f = d.frame;
  // The scaler is kept while the sizes and the pixel format stay the same. When they change, the
  // old one is freed by this call, so its result must replace the stored pointer even if it is
  // null.
  d.scaler = sws_getCachedContext(
      d.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), target.width,
      target.height, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (d.scaler == nullptr) return false;
  std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(target.texels.data()), nullptr,
                             nullptr, nullptr};
  const int strides[4] = {4 * target.width, 0, 0, 0};
  return sws_scale(d.scaler, f->data, f->linesize, 0, f->height, planes, strides) > 0;
}

Decoded VideoFile::NextSound() {
  Impl& d = *impl_;
  if (!d.sound.Open()) return Decoded::End;
  for (;;) {
    // The case in which Step could not move: sound needs a new packet, but the full picture queue
    // has no room for what might be read. NotYet asks the caller to take pictures first and then
    // come back.
    if (!d.sound.done && !d.sound.hasFrames && d.sound.queue.packets.empty() && !d.demuxEnded &&
        d.video.queue.Full()) {
      return Decoded::NotYet;
    }
    const Decoded step = d.Step(d.sound, d.video, d.soundFrame, false);
    if (step == Decoded::End) return Decoded::End;
    // A frame that gives no samples is passed over and the search goes on.
    if (step == Decoded::Yes && d.ConvertSound()) return Decoded::Yes;
  }
}

double VideoFile::SoundTime() const { return impl_->soundTime; }

// The view holds until the next NextSound, which may resize the buffer beneath it.
std::span<const std::int16_t> VideoFile::Sound() const { return impl_->soundSamples; }

}  // namespace ruvo::platform
