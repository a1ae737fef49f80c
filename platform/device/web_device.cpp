#include "platform/device/web_device.h"

#include <emscripten.h>

#include <string>

#include "platform/core/log.h"
#include "platform/device/notice.h"

namespace golazor {
namespace {

constexpr int kVibrationMilliseconds = 200;

// clang-format off
EM_JS(int, webTouchPoints, (), {
    return (navigator.maxTouchPoints || 0) + (('ontouchstart' in window) ? 1 : 0);
});

EM_JS(void, webVibrate, (int milliseconds), {
    if (navigator.vibrate) navigator.vibrate(milliseconds);
});

// 1 when the browser's share sheet takes the text; 0 when it has none, so the clipboard is used.
// The sheet answers later: a player closing it is no failure, anything else goes to the clipboard.
EM_JS(int, webShare, (const char* utf8), {
    const text = UTF8ToString(utf8);
    const copy = () => navigator.clipboard && navigator.clipboard.writeText(text).catch(() => {});
    if (!navigator.share) {
        copy();
        return 0;
    }
    navigator.share({text: text}).catch((e) => { if (e.name !== 'AbortError') copy(); });
    return 1;
});
// clang-format on

}  // namespace

bool WebDevice::hasTouchScreen() const {
    return webTouchPoints() > 0;
}

void WebDevice::vibrate() {
    webVibrate(kVibrationMilliseconds);
}

void WebDevice::share(const std::string& text) {
    Log::write("Shared: " + text);
    if (webShare(text.c_str())) return;
    const std::string spanish = "Copiado al portapapeles", english = "Copied to the clipboard";
    Notice::show(localized(spanish, english));
}

}  // namespace golazor
