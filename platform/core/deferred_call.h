#pragma once

#include <functional>

#include "platform/core/lookup_error.h"
#include "platform/core/ref.h"

namespace golazor {

/// A callback for later (a service's answer, an advertisement's event) that runs `handler` of
/// `controller` as the entry `entry`: it calls nothing once the controller's object is gone, and a
/// failed look-up inside ends it with one log line, as in any entry point.
template <class C, class... Args>
std::function<void(Args...)> deferredCall(C& controller, const char* entry, void (C::*handler)(Args...)) {
    return [self = Ref<C>(&controller), entry, handler](Args... args) {
        if (C* c = self.get()) guard(*c, entry, [&] { (c->*handler)(args...); });
    };
}

}  // namespace golazor
