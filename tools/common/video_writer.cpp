/*
 * Draws a clip picture by picture, synthesises its tone, encodes both with FFmpeg and returns the
 * finished container file as bytes. EncodeTestVideo drives the order: container, streams with
 * opened encoders, memory output, header, interleaved sound and pictures, flush, trailer. An
 * Encoding carries the state shared by these steps and releases it when a step throws. FFmpeg
 * writes through callbacks into the MemoryOutput inside it, so no file on disk is involved.
 */
#include "common/video_writer.h"

#include <cmath>
#include <numbers>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace ruvo::tools {
namespace {

constexpr int kSoundRate = 44'100;
constexpr double kToneLevel = 0.3;

// FFmpeg reports failure as a negative number. Zero and positive results both pass, as some calls,
// avformat_write_header among them, return a positive value on success.
void Check(int result, const std::string& what) {
  if (result >= 0) return;
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(result, text, sizeof text);
  throw ToolError("video: " + what + ": " + text);
}

// The file as it is written: a seekable buffer, as the containers that write their index last
// go back to their headers.
struct MemoryOutput {
  Bytes bytes;
  // May lie inside the data or, after a seek, beyond its end.
  std::size_t position = 0;

  static int Write(void* opaque, std::uint8_t* data, int size) {
    auto* out = static_cast<MemoryOutput*>(opaque);
    // The buffer grows only when the write reaches past its end. Writing 4 bytes at position 10 of
    // a 100-byte file replaces bytes 10 to 13 and keeps the size at 100; a gap left by a seek past
    // the end is filled with zeros.
    const std::size_t end = out->position + static_cast<std::size_t>(size);
    if (end > out->bytes.size()) out->bytes.resize(end);
    std::copy_n(data, size, out->bytes.begin() + static_cast<std::ptrdiff_t>(out->position));
    out->position = end;
    return size;
  }
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto* out = static_cast<MemoryOutput*>(opaque);
    const auto size = static_cast<std::int64_t>(out->bytes.size());
    // AVSEEK_SIZE is a question about the size, not a move, so the position must stay as it is.
    if (whence & AVSEEK_SIZE) return size;
    // AVSEEK_FORCE is a flag added to the origin; left in, it would make the comparisons with
    // SEEK_CUR and SEEK_END miss.
    const int from = whence & ~AVSEEK_FORCE;
    const std::int64_t base = from == SEEK_CUR   ? static_cast<std::int64_t>(out->position)
                              : from == SEEK_END ? size
                                                 : 0;
    if (base + offset < 0) return AVERROR(EINVAL);
    out->position = static_cast<std::size_t>(base + offset);
    return base + offset;
  }
};

// Everything the encoding holds, freed on every way out.
struct Encoding {
  // OpenOutput hands the address of this member to the I/O context, so an Encoding must not be
  // moved or copied after that.
  MemoryOutput output;
  AVIOContext* io = nullptr;
  AVFormatContext* container = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* sound = nullptr;
  // Both streams belong to the container and go with it, so the destructor does not free them
  // itself.
  AVStream* videoStream = nullptr;
  AVStream* soundStream = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* tone = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;

  // The free functions accept null, so this also works when setup stopped halfway. The I/O context
  // goes after the container that points to it.
  ~Encoding() {
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&tone);
    av_frame_free(&picture);
    avcodec_free_context(&sound);
    avcodec_free_context(&video);
    avformat_free_context(container);
    if (io != nullptr) {
      // FFmpeg may have replaced the buffer it was given, so the one now in the context is freed,
      // not the pointer from OpenOutput.
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  void OpenOutput() {
    constexpr int kBufferSize = 64 * 1024;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
    io = buffer == nullptr ? nullptr
                           : avio_alloc_context(buffer, kBufferSize, 1, &output, nullptr,
                                                MemoryOutput::Write, MemoryOutput::Seek);
    if (io == nullptr) {
      av_free(buffer);
      throw ToolError("video: out of memory");
    }
    container->pb = io;
    // Tells libavformat that the I/O context is the caller's and not its own to close.
    container->flags |= AVFMT_FLAG_CUSTOM_IO;
  }

  // Needs the container to exist already. The codec context comes back unopened, so that the
  // caller can set its parameters before Open.
  AVCodecContext* AddStream(const std::string& encoderName, AVStream*& stream) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName.c_str());
    if (encoder == nullptr) throw ToolError("video: no encoder " + encoderName);
    stream = avformat_new_stream(container, nullptr);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    if (stream == nullptr || codec == nullptr) throw ToolError("video: out of memory");
    // Such containers keep the codec headers in the file header instead of the packets. The
    // encoder must know this before it is opened.
    if (container->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return codec;
  }

  // Call this once the codec settings are complete. The stream parameters are copied after opening
  // because the encoder fills in some of them, such as its header data, while it opens.
  void Open(AVCodecContext* codec, AVStream* stream, const std::string& name) {
    Check(avcodec_open2(codec, codec->codec, nullptr), "opening " + name);
    Check(avcodec_parameters_from_context(stream->codecpar, codec), name);
    stream->time_base = codec->time_base;
  }

  // Sends the frame (null: the end) and writes every packet that comes out.
  void Encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
    Check(avcodec_send_frame(codec, frame), "encoding");
    for (;;) {
      const int received = avcodec_receive_packet(codec, packet);
      // EAGAIN means the encoder wants another frame, EOF that it is drained after the null frame.
      // Reading until one of them leaves room for the next avcodec_send_frame.
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
      Check(received, "encoding");
      // The time base set in Open is only a request, which the container may change when the
      // header is written. With a stream base of 1/90000, picture 1 at 30 pictures a second
      // becomes time 3000.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // This call takes over the packet's data and leaves the packet blank, so one packet serves
      // the whole run.
      Check(av_interleaved_write_frame(container, packet), "writing");
    }
  }
};

void SetUpVideo(Encoding& e, const TestVideoSpec& spec) {
  AVCodecContext* v = e.video = e.AddStream(spec.videoCodec, e.videoStream);
  v->width = spec.width;
  v->height = spec.height;
  v->time_base = {1, spec.framesPerSecond};
  v->framerate = {spec.framesPerSecond, 1};
  v->pix_fmt = AV_PIX_FMT_YUV420P;
  // A key picture at least every half second: 15 pictures apart at a rate of 30.
  v->gop_size = spec.framesPerSecond / 2;
  // An explicit rate wins, then the busy default, then one bit for every eight pixels: 320 x 240 x
  // 30 / 8 = 288,000 bits a second.
  v->bit_rate =
      spec.bitRate > 0 ? spec.bitRate
      : spec.busy      ? 3'000'000
                  : static_cast<std::int64_t>(spec.width) * spec.height * spec.framesPerSecond / 8;
  if (spec.videoCodec == "libx264") av_opt_set(v->priv_data, "preset", "veryfast", 0);
  e.Open(v, e.videoStream, spec.videoCodec);
  e.picture = av_frame_alloc();
  if (e.picture == nullptr) throw ToolError("video: out of memory");
  e.picture->format = v->pix_fmt;
  e.picture->width = v->width;
  e.picture->height = v->height;
  Check(av_frame_get_buffer(e.picture, 0), "picture");
  // Source and target have the same size, so the scaler only converts the colours. A 0x00RRGGBB
  // value lies in little-endian memory as B, G, R, 0, which is BGR0.
  e.scaler = sws_getContext(v->width, v->height, AV_PIX_FMT_BGR0, v->width, v->height, v->pix_fmt,
                            SWS_POINT, nullptr, nullptr, nullptr);
  if (e.scaler == nullptr) throw ToolError("video: no colour conversion");
}

void SetUpSound(Encoding& e, const TestVideoSpec& spec) {
  AVCodecContext* s = e.sound = e.AddStream(spec.soundCodec, e.soundStream);
  s->sample_rate = kSoundRate;
  // Takes the first format the encoder lists; FillTone must be able to write it, or it throws.
  s->sample_fmt = s->codec->sample_fmts != nullptr ? s->codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  Check(av_channel_layout_copy(&s->ch_layout, &stereo), "sound");
  s->bit_rate = 128'000;
  s->time_base = {1, kSoundRate};
  e.Open(s, e.soundStream, spec.soundCodec);
  e.tone = av_frame_alloc();
  if (e.tone == nullptr) throw ToolError("video: out of memory");
  e.tone->format = s->sample_fmt;
  e.tone->sample_rate = kSoundRate;
  // The frame size is known only once the encoder is open. Zero means that it takes blocks of any
  // length, and 1024 is used then.
  e.tone->nb_samples = s->frame_size > 0 ? s->frame_size : 1024;
  Check(av_channel_layout_copy(&e.tone->ch_layout, &stereo), "sound");
  Check(av_frame_get_buffer(e.tone, 0), "sound");
}

// The picture of frame `index`: the second's colour and the moving square.
void DrawPicture(Encoding& e, const TestVideoSpec& spec, int index) {
  const int w = spec.width, h = spec.height;
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(w) * h);
  const std::size_t second = static_cast<std::size_t>(index / spec.framesPerSecond);
  // The colours repeat when the clip outlasts them: with three, second 4 uses entry 1.
  const std::uint32_t colour = spec.colours[second % spec.colours.size()];
  std::fill(texels.begin(), texels.end(), colour);
  if (spec.busy) {
    // A grain that drifts by one pixel a frame, over the colour.
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        std::uint32_t hash = static_cast<std::uint32_t>(x + index) * 2654435761u ^
                             static_cast<std::uint32_t>(y) * 40503u;
        hash ^= hash >> 15;
        const std::uint32_t grain = (hash & 0x3F) * 0x010101;
        // The mask clears the low six bits of each channel and the grain is at most 0x3F, so no
        // sum carries into the next channel. 0x2040C0 becomes 0x0040C0, and at most 0x3F7FFF.
        texels[static_cast<std::size_t>(y) * w + x] = (colour & 0xC0C0C0) + grain;
      }
    }
  }
  const int side = std::max(2, h / 6);
  const int frames = std::max(1, static_cast<int>(spec.seconds * spec.framesPerSecond));
  // At 320 x 240 with 60 frames the side is 40, so the square starts at 0, is at 280 * 30 / 60 =
  // 140 in frame 30 and at 275 in frame 59.
  const int left = (w - side) * index / frames;
  for (int y = 0; y < side && y < h; ++y) {
    for (int x = left; x < left + side && x < w; ++x)
      texels[static_cast<std::size_t>(y) * w + x] = 0xFFFFFF;
  }
  // The encoder may still hold a reference to the previous picture. This gives the frame a buffer
  // of its own in that case, so that drawing does not alter a picture waiting to be coded.
  Check(av_frame_make_writable(e.picture), "picture");
  const std::uint8_t* planes[1] = {reinterpret_cast<const std::uint8_t*>(texels.data())};
  const int strides[1] = {4 * w};
  sws_scale(e.scaler, planes, strides, 0, h, e.picture->data, e.picture->linesize);
  e.picture->pts = index;
}

// The next block of the tone, starting at sample `first`.
void FillTone(Encoding& e, const TestVideoSpec& spec, std::int64_t first) {
  Check(av_frame_make_writable(e.tone), "sound");
  const int count = e.tone->nb_samples;
  const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(e.tone->format));
  for (int i = 0; i < count; ++i) {
    // Time counts from the start of the clip, not of the block, so the wave runs on without a jump
    // between blocks.
    const double t = static_cast<double>(first + i) / kSoundRate;
    const double value = kToneLevel * std::sin(2 * std::numbers::pi * spec.toneHz * t);
    for (int channel = 0; channel < 2; ++channel) {
      switch (e.tone->format) {
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S16P: {
          auto* data = reinterpret_cast<std::int16_t*>(e.tone->data[planar ? channel : 0]);
          // Planar formats have one array for each channel; the others alternate left and right in
          // a single array, so sample 5 of the right channel is at 11.
          data[planar ? i : 2 * i + channel] = static_cast<std::int16_t>(value * 32767);
          break;
        }
        case AV_SAMPLE_FMT_FLTP:
        case AV_SAMPLE_FMT_FLT: {
          auto* data = reinterpret_cast<float*>(e.tone->data[planar ? channel : 0]);
          data[planar ? i : 2 * i + channel] = static_cast<float>(value);
          break;
        }
        default:
          throw ToolError("video: the sound encoder wants an unknown sample format");
      }
    }
  }
  e.tone->pts = first;
}

}  // namespace

bool HasVideoEncoder(const std::string& name) {
  return avcodec_find_encoder_by_name(name.c_str()) != nullptr;
}

Bytes EncodeTestVideo(const TestVideoSpec& spec) {
  // Failures are reported by the ToolError; the coders' own remarks would only fill the output.
  av_log_set_level(AV_LOG_FATAL);
  // Checked before anything is allocated: the rate is a divisor later, and the number of colours
  // is the modulus in DrawPicture.
  if (spec.width <= 0 || spec.height <= 0 || spec.framesPerSecond <= 0 || spec.seconds <= 0 ||
      spec.colours.empty()) {
    throw ToolError("video: size, rate, length and colours must be given");
  }
  Encoding e;
  // Comes before the stream setup, which adds to this container and reads its format flags. Both
  // streams must be in place when the header is written.
  Check(avformat_alloc_output_context2(&e.container, nullptr, spec.container.c_str(), nullptr),
        "container " + spec.container);
  SetUpVideo(e, spec);
  if (spec.sound) SetUpSound(e, spec);
  e.packet = av_packet_alloc();
  if (e.packet == nullptr) throw ToolError("video: out of memory");
  e.OpenOutput();
  Check(avformat_write_header(e.container, nullptr), "header");

  // Rounded to whole pictures, and at least one: 0.01 seconds at 30 a second would otherwise give
  // none.
  const int frames =
      std::max(1, static_cast<int>(std::lround(spec.seconds * spec.framesPerSecond)));
  std::int64_t toneSample = 0;
  for (int index = 0; index < frames; ++index) {
    // The sound up to the end of this picture goes first.
    const auto soundUntil =
        static_cast<std::int64_t>(index + 1) * kSoundRate / spec.framesPerSecond;
    // Blocks seldom match picture lengths, so the sound runs slightly ahead. At 30 pictures a
    // second the first needs 1470 samples: blocks of 1152 give two, 2304 in all, and the next
    // picture, up to 2940, needs one more.
    while (spec.sound && toneSample < soundUntil) {
      FillTone(e, spec, toneSample);
      e.Encode(e.sound, e.soundStream, e.tone);
      toneSample += e.tone->nb_samples;
    }
    DrawPicture(e, spec, index);
    e.Encode(e.video, e.videoStream, e.picture);
  }
  // Encoders may hold frames back, so both are drained before the trailer closes the file.
  e.Encode(e.video, e.videoStream, nullptr);
  if (spec.sound) e.Encode(e.sound, e.soundStream, nullptr);
  Check(av_write_trailer(e.container), "trailer");

  // Bytes may still sit in the I/O buffer; they must reach the output before it is moved out.
  avio_flush(e.io);
  return std::move(e.output.bytes);
}

}  // namespace ruvo::tools
