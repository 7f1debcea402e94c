// A sound file: any bytes, decoded whole (pack sounds) and block by block
// (mood sounds, with a rewind). What decodes is one or two channels of
// whole frames at a rate above zero.

#include "fuzz_support.h"
#include "media/decoder.h"
#include "media/ffmpeg/ffmpeg_module.h"

using namespace media;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::require_module(media::ffmpeg::MODULE_FILE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto file = fuzz::scratch() / "sound";
    test::write_file(file, fuzz::text_of(data, size));

    if (auto decoded = decode_audio_file(file); decoded.is_ok()) {
        fuzz::check(decoded->channels == 1 || decoded->channels == 2, "decoded audio has one or two channels");
        fuzz::check(decoded->samples.size() % decoded->channels == 0, "decoded audio holds whole frames");
        fuzz::check(decoded->sample_rate > 0, "decoded audio has a rate");
    }

    auto reader = AudioFileReader::open(file);
    if (reader.is_error())
        return 0;
    std::vector<float> block;
    for (int pass = 0; pass < 2; ++pass) {
        for (;;) {
            auto got = reader->read(block, 4096);
            if (got.is_error() || *got == 0)
                break;
            fuzz::check(*got <= 4096 && block.size() == *got * reader->channels(), "a block holds what was read");
        }
        if (reader->rewind().is_error())
            break;
    }
    return 0;
}
