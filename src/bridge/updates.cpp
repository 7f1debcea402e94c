// updates.*: the update button's request to download and install the offer.
#include "bridge/bridge.h"

#include "libs/online/update_installer.h"

#include <signal.h>
#include <unistd.h>

#include <thread>

namespace bridge::updates {

utils::Result<Value> install(WindowedApp&, const Value&)
{
    // The offer on show; without one only an installer made ready earlier
    // is started.
    auto offer = libs::online::get_update_info().value_or(libs::online::UpdateInfo {});
    // The download blocks, so it runs off the interface thread; its progress
    // reaches the page as update pushes. Once the new copy is in place the
    // program ends the way an ending signal ends it.
    auto context = libs::online::InstallContext::process([] { ::kill(::getpid(), SIGTERM); });
    std::thread([context = std::move(context), offer = std::move(offer)] {
        libs::online::download_and_install_update(context, offer);
    }).detach();
    return Value();
}

} // namespace bridge::updates
