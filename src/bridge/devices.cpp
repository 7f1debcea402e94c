// devices.*: the output device selector.
#include "bridge/bridge.h"

#include "libs/audio/device_manager.h"
#include "libs/audio/engine/engine.h"
#include "state/ambiance.h"
#include "state/config.h"

namespace bridge::devices {

namespace {
namespace device_manager = libs::audio::device_manager;
using libs::shell::state_pump::device_list_value;
} // namespace

utils::Result<Value> outputs(WindowedApp&, const Value&)
{
    auto devices = device_manager::DeviceCache::global().get_output_devices();
    if (devices.is_error())
        return utils::Error("Failed to access device cache");
    return device_list_value(devices.value());
}

utils::Result<Value> refresh(WindowedApp& app, const Value&)
{
    auto& cache = device_manager::DeviceCache::global();
    TRY(cache.refresh());
    if (auto devices = cache.get_output_devices(); devices.is_ok())
        app.pump().push("outputDevices", device_list_value(devices.value()));
    return Value();
}

utils::Result<Value> test(WindowedApp&, const Value& params)
{
    const auto& id = params.find("id")->as_string();
    auto works = device_manager::DeviceManager::system().test_device(id == "default" ? "output_default" : id);
    if (works.is_error())
        return utils::Error(works.error().message());
    return Value(works.value());
}

utils::Result<Value> select(WindowedApp& app, const Value& params)
{
    const auto* id = params.find("id");
    // The system default is stored as no device, never as "default".
    std::optional<std::string> device;
    if (id->is_string() && id->as_string() != "default")
        device = id->as_string();
    // A device the system reports, or the one already chosen (it may be
    // unplugged just now).
    if (device && device != state::config::current_config().selected_audio_device
        && !device_manager::DeviceCache::global().has_output_device(*device))
        return utils::Error("There is no output device " + quoted_input(*device) + ".");
    state::config::update_config([&](state::config::AppConfig& config) { config.selected_audio_device = device; });
    if (auto sender = libs::audio::engine::try_audio_engine_sender())
        sender->send(libs::audio::engine::SwitchDevice { device });
    state::ambiance::switch_device(device);
    return config_reply(app);
}

} // namespace bridge::devices
