#include "platform/device/device.h"

#include "platform/core/log.h"
#include "platform/device/notice.h"

namespace golazor {

// A link that goes nowhere must not look like a dead button: the player is told, as after a share.
void Device::reportUrlNotOpened(const std::string& url, const std::string& reason) const {
    Log::write("Could not open " + url + ": " + reason);
    Notice::show(localized("No se pudo abrir el enlace", "Could not open the link"));
}

}  // namespace golazor
