// A picked mood sound: any bytes under each accepted extension, imported
// into a sounds folder and, when taken, read the way the mood player reads
// it. A refused file leaves nothing behind; a taken one is one file whose rate
// the player can convert. (The player's conversion is too slow under the
// sanitizers to run per input; its tests cover it.)

#include "fuzz_support.h"
#include "media/decoder.h"
#include "media/ffmpeg/ffmpeg_module.h"
#include "state/mood_sounds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::require_module(media::ffmpeg::MODULE_FILE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* const EXTENSIONS[] = { "mp3", "wav", "ogg", "m4a", "flac", "WAV", "txt" };
    auto work = fuzz::fresh_folder("mood");
    auto picked = work / (std::string("picked.") + EXTENSIONS[data[0] % std::size(EXTENSIONS)]);
    test::write_file(picked, fuzz::text_of(data + 1, size - 1));
    auto folder = work / "mood_sounds";

    auto imported = state::import_mood_sound_into(picked, folder);
    auto stored = fuzz::entries_below(folder);
    if (imported.is_error()) {
        fuzz::check(stored.empty(), "a refused mood sound leaves no file");
        return 0;
    }
    fuzz::check(stored.size() == 1 && stored.count(imported->file_name) == 1, "an imported mood sound is one file");

    auto reader = media::AudioFileReader::open(folder / imported->file_name);
    fuzz::check(reader.is_ok(), "an imported mood sound opens");
    fuzz::check(media::is_stream_rate(reader->sample_rate()), "an imported mood sound has a rate that plays");
    std::vector<float> block;
    for (int i = 0; i < 4; ++i)
        if (auto got = reader->read(block, 4096); got.is_error() || *got == 0)
            break;
    return 0;
}
