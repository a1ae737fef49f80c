/*
 * Translates SDL events into calls on the game's Input. Key events pass through one at a time,
 * while controller events serve only as a signal: refreshPad then reads the present state of every
 * open pad and writes the combined result. The list of open controllers is the shared state behind
 * this; opening or closing a pad changes it and then refreshes. Window and pointer events are
 * noted but left for others to handle.
 */
#include "platform/input/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/input/input.h"

namespace golazor {
namespace {

// Sticks below this much of their travel count as at rest.
constexpr float kDeadZone = 0.2f;
// Triggers pulled past this much of their travel count as pressed buttons.
constexpr float kTriggerThreshold = 0.3f;

// Matches on the key's symbol under the current keyboard layout, not on its physical position. An
// empty result means the game has no use for the key, and handle then sets nothing.
std::optional<Key> keyFromSdl(SDL_Keycode code) {
    switch (code) {
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_q:
            return Key::Q;
        case SDLK_e:
            return Key::E;
        case SDLK_c:
            return Key::C;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_AC_BACK:
            return Key::Escape;  // the device's back button
        case SDLK_RETURN:
            return Key::Return;
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_w:
            return Key::W;
        case SDLK_a:
            return Key::A;
        case SDLK_s:
            return Key::S;
        case SDLK_d:
            return Key::D;
        case SDLK_F11:
            return Key::F11;
        default:
            return std::nullopt;
    }
}

struct ButtonMap {
    SDL_GameControllerButton sdl;
    PadButton pad;
};

// The triggers are missing because SDL reports them as axes; refreshPad turns them into buttons
// with a threshold.
constexpr ButtonMap kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, PadButton::A},
    {SDL_CONTROLLER_BUTTON_B, PadButton::B},
    {SDL_CONTROLLER_BUTTON_X, PadButton::X},
    {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
    {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
    {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftBumper},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightBumper},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight},
};

// SDL axes run from -32768 to 32767, so the result spans about -1.00003 to 1.
float axisValue(SDL_GameController* c, SDL_GameControllerAxis axis) {
    return static_cast<float>(SDL_GameControllerGetAxis(c, axis)) / 32767.0f;
}

}  // namespace

// Works by device index. SDL_NumJoysticks returns a negative number on failure, and the loop then
// opens nothing.
SdlInput::SdlInput(Input& input) : input_(input) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) openController(i);
}

SdlInput::~SdlInput() {
    for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
}

// SDL also announces the pads that were there at start-up, and opening a pad twice would keep it
// open after it is unplugged, so a pad already known is left alone.
void SdlInput::openController(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    // Device indexes shift as pads come and go, so pads are compared by instance id, which stays
    // the same while one is connected.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    for (SDL_GameController* known : controllers_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(known)) == id) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(device_index)) controllers_.push_back(c);
    refreshPad();
}

void SdlInput::closeController(int instance_id) {
    SDL_GameController* c = SDL_GameControllerFromInstanceID(instance_id);
    if (!c) return;
    // The handle leaves the list before it is closed, since refreshPad reads every handle in the
    // list. That refresh also lets go of whatever the removed pad was holding.
    controllers_.erase(std::remove(controllers_.begin(), controllers_.end(), c), controllers_.end());
    SDL_GameControllerClose(c);
    refreshPad();
}

// What any pad holds counts; the left stick also feeds the axes while it is off centre.
void SdlInput::refreshPad() {
    // Recomputed from all pads each time, so letting go of A on one pad leaves it down while
    // another still holds it.
    for (const ButtonMap& m : kButtons) {
        bool down = false;
        for (SDL_GameController* c : controllers_) down = down || SDL_GameControllerGetButton(c, m.sdl);
        input_.setPadButton(m.pad, down);
    }
    bool left = false, right = false;
    float h = 0.0f, v = 0.0f;
    for (SDL_GameController* c : controllers_) {
        left = left || axisValue(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerThreshold;
        right = right || axisValue(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerThreshold;
        const float x = axisValue(c, SDL_CONTROLLER_AXIS_LEFTX);
        // SDL counts down as positive; the sign is turned so that up is positive.
        const float y = -axisValue(c, SDL_CONTROLLER_AXIS_LEFTY);
        // Each axis picks its own strongest pad: sticks at (0.9, 0.1) and (0.3, -0.7) give h = 0.9
        // and v = -0.7.
        if (std::abs(x) > std::abs(h)) h = x;
        if (std::abs(y) > std::abs(v)) v = y;
    }
    input_.setPadButton(PadButton::LeftTrigger, left);
    input_.setPadButton(PadButton::RightTrigger, right);
    if (std::abs(h) > kDeadZone || std::abs(v) > kDeadZone) input_.noteSource(InputSource::Pad);
    // The dead zone applies to each axis separately and the value is not rescaled: h = 0.5 with v
    // = 0.1 sets Horizontal to 0.5 and clears Vertical.
    input_.setAxisOverride("Horizontal", std::abs(h) > kDeadZone ? std::optional<float>(h) : std::nullopt);
    input_.setAxisOverride("Vertical", std::abs(v) > kDeadZone ? std::optional<float>(v) : std::nullopt);
}

bool SdlInput::rumble(float strength, int milliseconds) {
    // Clamped first because converting an out-of-range float to Uint16 is undefined. A strength of
    // 0.5 becomes 32767.
    const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
    bool any = false;
    // The rumble call stands left of the "or", so one success does not keep the remaining pads
    // from being tried. A negative duration becomes 0 instead of wrapping to a huge unsigned one.
    for (SDL_GameController* c : controllers_)
        any =
            SDL_GameControllerRumble(c, level, level, static_cast<Uint32>(std::max(milliseconds, 0))) == 0 ||
            any;
    return any;
}

bool SdlInput::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is consumed without reaching Input, so a held key is reported down once.
            if (event.key.repeat) return true;
            if (auto key = keyFromSdl(event.key.keysym.sym)) input_.setKey(*key, event.type == SDL_KEYDOWN);
            return true;
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device SDL passes a device index here; for a removed one, the instance
            // id.
            openController(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            closeController(event.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            refreshPad();
            return true;
        // The screen's own events stay for the interface; here they only say where the hands are.
        case SDL_MOUSEBUTTONDOWN:
        case SDL_FINGERDOWN:
            input_.noteSource(InputSource::Touch);
            return false;
        case SDL_WINDOWEVENT:
            // The key-up of a key held now may go to another window, so held input is let go here.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input_.releaseAll();
            return false;
        default:
            return false;
    }
}

}  // namespace golazor
