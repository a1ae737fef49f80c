// golazor_screenshot: plays scenes for a while of simulated time, as the headless runner does,
// and saves the last frame as a PNG drawn by the real renderer in a hidden window.

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/headless_runner.h"
#include "app/headless_script.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/sdl_window.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace golazor {
namespace {

using nlohmann::json;

// The widest and tallest picture: what a large desktop screen shows.
constexpr int64_t kMaxPictureSide = 8192;

// Holds what the command line asks for. shoot copies `run` afresh for each scene, while main hands
// the size and the render scale to the window and the renderer.
struct Options {
    std::vector<std::string> scenes;
    std::vector<std::string> probes;
    std::string out_dir = ".";
    // How each scene runs before its picture, with the runner's own options.
    HeadlessOptions run;
    int width = 1280;
    int height = 720;
    float render_scale = 1.0f;
    bool check_es = false;
};

// Draws only the last frame of the run, then reads it back with the probes' colours.
class LastFrameCamera : public RenderHook {
  public:
    // The renderer and the probe list are kept by reference, so both must outlive the camera.
    // last_frame counts from 1.
    LastFrameCamera(GlRenderer& renderer, int last_frame, const std::vector<std::string>& probes)
        : renderer_(renderer), last_frame_(last_frame), probes_(probes) {}

    void render(Scene& scene) override {
        // With last_frame 100 the first 99 calls return at once and call 100 draws. A run that
        // ends sooner leaves pixels_ empty, which captured() reports; a further call would draw
        // again and replace the picture.
        if (++frame_ < last_frame_) return;
        renderer_.render(scene);
        pixels_ = renderer_.readPixels();
        report_ = json::object();
        report_["draw_calls"] = renderer_.stats().draw_calls;
        report_["meshes"] = renderer_.stats().meshes;
        // Has to follow readPixels, because probe looks its colours up in pixels_.
        report_["probes"] = probe(scene);
    }

    bool captured() const { return !pixels_.empty(); }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    const json& report() const { return report_; }

  private:
    // Projects each probed object's position to a pixel and reads the picture there, so a thing
    // drawn in front gives its own colour. An object not found, a missing main camera or a point
    // off the picture leaves an entry with just its path.
    json probe(Scene& scene) const {
        json out = json::array();
        Camera* camera = mainCamera(scene);
        for (const std::string& path : probes_) {
            json entry = {{"path", path}};
            SceneObject* object = scene.tryFindAny(path);
            const auto at = object && camera ? camera->worldToScreen(object->position(), renderer_.width(),
                                                                     renderer_.height())
                                             : std::nullopt;
            // Tested as floats before the casts: -0.5 would truncate to 0 and pass for a pixel of
            // the first column.
            if (at && at->x >= 0.0f && at->y >= 0.0f && at->x < renderer_.width() &&
                at->y < renderer_.height()) {
                const int x = static_cast<int>(at->x), y = static_cast<int>(at->y);
                // Four bytes a pixel, row after row: at width 1280, x 10 and y 2 start at byte (2
                // * 1280 + 10) * 4 = 10280.
                const uint8_t* px = &pixels_[(static_cast<size_t>(y) * renderer_.width() + x) * 4];
                entry["x"] = x;
                entry["y"] = y;
                entry["rgb"] = {px[0], px[1], px[2]};
            }
            out.push_back(std::move(entry));
        }
        return out;
    }

    GlRenderer& renderer_;
    int last_frame_;
    int frame_ = 0;
    const std::vector<std::string>& probes_;
    std::vector<uint8_t> pixels_;
    json report_;
};

// The runner's options, and those of the picture.
std::vector<CommandOption> optionTable(Options& o) {
    std::vector<CommandOption> table = runOptions(o.run);
    // The callbacks keep a reference to `o` and write into it during parsing, so the table must
    // not be used once `o` is gone.
    table.insert(table.begin(), {{"--scene", "NAME", [&o](const std::string& v) { o.scenes.push_back(v); }},
                                 {"--out", "DIR", [&o](const std::string& v) { o.out_dir = v; }}});
    const std::vector<CommandOption> picture = {
        {"--width", "W",
         [&o](const std::string& v) {
             // wholeArg throws outside its range, so the narrowing to int loses nothing: 8192
             // passes, 8193 does not.
             o.width = static_cast<int>(wholeArg("--width", v, 1, kMaxPictureSide));
         }},
        {"--height", "H",
         [&o](const std::string& v) {
             o.height = static_cast<int>(wholeArg("--height", v, 1, kMaxPictureSide));
         }},
        {"--probe", "PATH", [&o](const std::string& v) { o.probes.push_back(v); }},
        {"--render-scale", "S",
         [&o](const std::string& v) {
             o.render_scale = static_cast<float>(numberArg("--render-scale", v, 0.25, 1.0));
         }},
        {"--check-es", "", [&o](const std::string&) { o.check_es = true; }},
    };
    table.insert(table.end(), picture.begin(), picture.end());
    return table;
}

// Plays the scenes one after another and prints a JSON line for each. A scene that gives no
// picture turns the result to 1, but the scenes after it still run.
int shoot(const Options& o, GlRenderer& renderer) {
    std::filesystem::create_directories(o.out_dir);
    int status = 0;
    for (const std::string& scene : o.scenes) {
        HeadlessOptions run = o.run;
        run.scene = scene;
        run.keep_dumps = false;
        // Rounded rather than truncated, so a quotient of 99.9999 still means 100 frames. The
        // floor of 1 covers a run shorter than half a frame: 0.005 s at 0.02 s would round to 0.
        const int frames = std::max(1, static_cast<int>(std::llround(run.seconds / run.frame_time)));
        LastFrameCamera camera(renderer, frames, o.probes);
        run.render = &camera;
        const HeadlessResult result = runHeadless(run);
        json line = {{"scene", scene}, {"ok", result.ok && camera.captured()}, {"log", result.log}};
        if (camera.captured()) {
            const std::string png = o.out_dir + "/" + scene + ".png";
            stbi_write_png(png.c_str(), o.width, o.height, 4, camera.pixels().data(), o.width * 4);
            line["png"] = png;
            // Puts draw_calls, meshes and probes beside the scene's own keys; a key of the same
            // name would be overwritten.
            line.update(camera.report());
        } else {
            status = 1;
        }
        std::cout << line.dump() << "\n";
    }
    return status;
}

}  // namespace
}  // namespace golazor

// Exit codes: 2 for a bad command line, 3 for no display or no OpenGL context, 1 when the renderer
// does not start, a shader check reports errors or a scene gives no picture.
int main(int argc, char** argv) {
    using namespace golazor;
    Options options;
    const std::vector<CommandOption> table = optionTable(options);
    try {
        parseCommandLine(argc, argv, table);
        if (options.scenes.empty() && !options.check_es) throw std::runtime_error("--scene is required");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "golazor_screenshot: %s\n%s", e.what(),
                     usageLine("usage: golazor_screenshot", table).c_str());
        return 2;
    }
    Log::setEchoToStderr(false);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "golazor_screenshot: no display: %s\n", SDL_GetError());
        return 3;
    }
    int status = 0;
    {
        GameWindow window;
        GameWindow::Options wo;
        wo.width = options.width;
        wo.height = options.height;
        wo.hidden = true;
        if (!window.open(wo)) {
            std::fprintf(stderr, "golazor_screenshot: no OpenGL context: %s\n", window.error().c_str());
            SDL_Quit();
            return 3;
        }
        // Declared after the window, so it is destroyed before it.
        GlRenderer renderer(defaultResourceDir());
        // Must be the size in the options, since shoot writes the PNG with that width and height.
        renderer.setViewport(options.width, options.height);
        renderer.setOffscreen(true);
        renderer.setRenderScale(options.render_scale);
        if (!renderer.init()) {
            std::fprintf(stderr, "golazor_screenshot: the renderer did not start\n");
            status = 1;
        } else if (options.check_es) {
            const std::string errors = renderer.checkEsShaders();
            std::cout << json{{"es_shaders", errors.empty() ? "ok" : errors}}.dump() << "\n";
            if (!errors.empty()) status = 1;
        }
        // A failed start or shader check has set status to 1 by now, so no scene is played after
        // it.
        if (status == 0 && !options.scenes.empty()) status = shoot(options, renderer);
    }
    SDL_Quit();
    return status;
}
