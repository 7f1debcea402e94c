// devices.*: the output device selector.
#include "bridge/bridge.h"

#include "libs/audio/audio_context.h"
#include "libs/audio/device_manager.h"

namespace bridge::devices {

namespace {
using libs::shell::device_list_value;
} // namespace

utils::Result<Value> outputs(WindowedApp&, const NoParams&)
{
    auto devices = libs::audio::DeviceCache::global().get_output_devices();
    if (devices.is_error())
        return utils::Error("Failed to access device cache");
    return device_list_value(devices.value());
}

utils::Result<Value> refresh(WindowedApp& app, const NoParams&)
{
    auto& cache = libs::audio::DeviceCache::global();
    TRY(cache.refresh());
    if (auto devices = cache.get_output_devices(); devices.is_ok())
        app.pump().push(PushEvent::OutputDevices, device_list_value(devices.value()));
    return Value();
}

utils::Result<Value> test(WindowedApp&, const IdParams& params)
{
    auto id = params.id == "default" ? "output_default" : params.id;
    auto works = libs::audio::DeviceManager::system().test_device(id);
    if (works.is_error())
        return utils::Error(works.error().message());
    return Value(works.value());
}

utils::Result<Value> select(WindowedApp& app, const DeviceParams& params)
{
    if (!libs::audio::select_output_device(params.id))
        return utils::Error("There is no output device " + quoted_input(*params.id) + ".");
    return config_reply(app);
}

} // namespace bridge::devices
